// The editor's page in Debian's chromium, headless, driven through browser.cjs: the pictures
// of the desktop editor's flows (web_screens) pixel for pixel, the scale the window size gives,
// a save kept across a reload, levels in and out, the clipboard, what the page refuses, Exit,
// unsaved work back after the page was closed or its renderer crashed.
//   node page-test.cjs URL SCREENS-FOLDER PELKAR-LEVEL WORK-FOLDER
"use strict";

const path = require("path");
const fs = require("fs");
const os = require("os");
const { execFileSync, spawnSync } = require("child_process");
const { Browser } = require("./browser.cjs");

const [url, screens, levelTool, work] = process.argv.slice(2);
const origin = new URL(url).origin;
const flows = JSON.parse(fs.readFileSync(path.join(screens, "flows.json"), "utf8"));
let failures = 0;
let passes = 0;

function check(ok, what) {
  console.log((ok ? "ok      " : "FAILED  ") + what);
  if (ok)
    passes += 1;
  else
    failures += 1;
}

async function launch() {
  const args = ["--disable-gpu", "--force-color-profile=srgb", "--hide-scrollbars",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding"];
  if (process.getuid && process.getuid() === 0)
    args.push("--no-sandbox");
  return Browser.launch({ executablePath: "/usr/bin/chromium", args,
                          userDataDir: fs.mkdtempSync(path.join(work, "profile-")) });
}

// A page of its own storage (a fresh browser context) at the given window size, the editor
// started and its first picture shown.
// Downloads are allowed for the browser's own context only: the part that needs them runs there
// (`shared`), with its folder of levels emptied first.
async function open(browser, width = 800, height = 600, shared = false) {
  const context = shared ? browser.defaultBrowserContext() : await browser.createBrowserContext();
  await context.grantPermissions(origin, ["clipboardReadWrite", "clipboardSanitizedWrite"]);
  const page = await context.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  await start(page);
  if (shared) {
    await page.evaluate(() => new Promise((done) => {
      for (const name of FS.readdir("/levels"))
        if (FS.isFile(FS.stat("/levels/" + name).mode))
          FS.unlink("/levels/" + name);
      FS.syncfs(false, done);
    }));
  }
  return page;
}

async function close(page, shared) {
  if (shared)
    await page.close();
  else
    await page.browserContext().close();
}

async function start(page) {
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById("canvas").dataset.scale !== undefined &&
                                    Module.calledRun);
  await settle(page);
}

// Two animation frames: the input has been handled and its picture shown.
async function settle(page) {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

async function canvasBox(page) {
  return page.evaluate(() => {
    const box = document.getElementById("canvas").getBoundingClientRect();
    return { x: box.left, y: box.top, width: box.width, height: box.height,
             scale: Number(document.getElementById("canvas").dataset.scale) };
  });
}

async function pointAt(page, x, y) {
  const box = await canvasBox(page);
  return [box.x + (x + 0.5) * box.width / 800, box.y + (y + 0.5) * box.height / 600];
}

async function putFile(page, name, bytes) {
  await page.evaluate((name, data) => {
    FS.writeFile("/levels/" + name, Uint8Array.from(atob(data), (c) => c.charCodeAt(0)));
  }, name, Buffer.from(bytes).toString("base64"));
}

async function replay(page, steps) {
  for (const step of steps) {
    if (step.do === "click" || step.do === "doubleclick" || step.do === "move") {
      const [x, y] = await pointAt(page, step.x, step.y);
      if (step.do === "move")
        await page.mouse.move(x, y);
      else
        await page.mouse.click(x, y, { count: step.do === "doubleclick" ? 2 : 1 });
    } else if (step.do === "key") {
      if (step.control)
        await page.keyboard.down("Control");
      await page.keyboard.press(step.code);
      if (step.control)
        await page.keyboard.up("Control");
    } else if (step.do === "type") {
      await page.keyboard.type(step.text);
    } else if (step.do === "file") {
      await putFile(page, step.name, fs.readFileSync(path.join(screens, step.name)));
    }
    await settle(page);
  }
}

// The page's screenshot of the picture against the desktop's picture scaled by the same whole
// factor: the count of pixels that differ.
async function differingPixels(page, reference, name) {
  const box = await canvasBox(page);
  const shot = path.join(work, name + ".png");
  await page.screenshot({ path: shot, clip: { x: box.x, y: box.y, width: box.width, height: box.height } });
  const scaled = path.join(work, name + "-desktop.png");
  execFileSync("convert", [reference, "-sample", (box.scale * 100) + "%", scaled]);
  let output;
  try {
    output = execFileSync("compare", ["-metric", "AE", shot, scaled, "null:"], { stdio: "pipe" });
  } catch (error) {
    output = Buffer.concat([error.stdout || Buffer.alloc(0), error.stderr || Buffer.alloc(0)]);
  }
  return Number(String(output).trim().split(/\s/)[0]);
}

async function download(page, button, folder) {
  fs.mkdirSync(folder, { recursive: true });
  await page.send("Page.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
  const before = new Set(fs.readdirSync(folder));
  await page.evaluate((id) => document.getElementById(id).click(), button);
  for (let tries = 0; tries < 100; ++tries) {
    const done = fs.readdirSync(folder).filter((name) => !before.has(name) && !name.endsWith(".crdownload"));
    if (done.length)
      return path.join(folder, done[0]);
    await new Promise((wait) => setTimeout(wait, 100));
  }
  return null;
}

async function drop(page, name, bytes) {
  await page.evaluate((name, data) => new Promise((done) => {
    window.addEventListener("pelkar-imported", (event) => done(event.detail), { once: true });
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name));
    window.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
  }), name, Buffer.from(bytes).toString("base64"));
}

const levels = (page) => page.evaluate(() => FS.readdir("/levels").filter((name) => !name.startsWith(".")));
// The outcome of the next store of the level folder (none within 20 s: a failure too).
const stored = (page) => page.evaluate(() => new Promise((done) => {
  const timer = setTimeout(() => done({ ok: false, reason: "no store within 20 s" }), 20000);
  window.addEventListener("pelkar-stored", (event) => { clearTimeout(timer); done(event.detail); },
                          { once: true });
}));
const commands = JSON.parse(fs.readFileSync(path.join(screens, "commands.json"), "utf8"));
// Save under a name: the Save button, the name field's text replaced, Enter.
const saveSteps = (name) => [
  { do: "click", x: commands.Save.x, y: commands.Save.y },
  { do: "click", x: commands.nameField.x, y: commands.nameField.y },
  { do: "key", code: "KeyA", control: true },
  { do: "type", text: name },
  { do: "key", code: "Enter", control: false },
];

function flow(name) {
  return flows.find((entry) => entry.name === name);
}

async function main() {
  const browser = await launch();
  try {
    // The desktop's pictures, flow by flow (the refused store has its own part below).
    for (const { name, steps } of flows.filter((entry) => entry.name !== "store-refused")) {
      const page = await open(browser);
      await replay(page, steps);
      check(await differingPixels(page, path.join(screens, name + ".ppm"), name) === 0,
            "the page shows the desktop's picture: " + name);
      await page.browserContext().close();
    }

    // The largest whole factor of device pixels that fits the window.
    for (const [width, height, scale] of [[800, 600, 1], [1700, 1300, 2], [2500, 1900, 3]]) {
      const page = await open(browser, width, height);
      await replay(page, flow("painted").steps);
      const box = await canvasBox(page);
      const centred = Math.abs(box.x - (width - 800 * scale) / 2) <= 0.5 &&
                      Math.abs(box.y - (height - 600 * scale) / 2) <= 0.5;
      check(box.scale === scale && box.width === 800 * scale && box.height === 600 * scale && centred,
            `a ${width} x ${height} window shows the picture at scale ${scale}, centred ` +
            `(got ${box.scale}, ${box.width} x ${box.height} at ${box.x}, ${box.y})`);
      check(await differingPixels(page, path.join(screens, "painted.ppm"), "scale" + scale) === 0,
            `scale ${scale}: every picture pixel a ${scale} x ${scale} block of the desktop's`);
      await page.browserContext().close();
    }

    // A save kept across a reload: listed, and it loads.
    {
      const page = await open(browser);
      await replay(page, flow("painted").steps);
      const painted = path.join(work, "painted-page.png");
      await page.screenshot({ path: painted, clip: { x: 0, y: 0, width: 800, height: 600 } });
      const waitStored = stored(page);
      await replay(page, saveSteps("kept.pkr"));
      const result = await waitStored;
      check(result.ok, "the saved level is stored in the browser");
      await start(page);
      check((await levels(page)).includes("kept.pkr"), "after a reload the saved level is in the folder");
      const load = flow("loaded").steps.filter((step) => step.do !== "file");
      await replay(page, load);
      check(await differingPixels(page, path.join(work, "painted-page.png"), "reloaded") === 0,
            "after a reload the saved level loads and shows what was painted");
      await page.browserContext().close();
    }

    // A full storage (the browser's quota for the page set to 1 byte): the save's store is
    // refused; the editor says so in its message box, as the desktop shows that box, over the
    // level still on the screen; after a reload with the browser's own quota again nothing of
    // that save is in the folder.
    {
      const page = await open(browser);
      await page.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 1 });
      const waitStored = stored(page);
      await replay(page, flow("store-refused").steps);
      const result = await waitStored;
      check(!result.ok && result.reason === "QuotaExceededError",
            "a save into a full storage is refused (" + (result.ok ? "stored" : result.reason) + ")");
      await settle(page);
      check(await differingPixels(page, path.join(screens, "store-refused.ppm"), "store-refused") === 0,
            "the refused store shows in the editor's message box over the level, as on the desktop");
      await page.send("Storage.overrideQuotaForOrigin", { origin });
      await start(page);
      const left = await page.evaluate(() => FS.readdir("/levels").filter((name) => name !== "." && name !== ".."));
      check(left.length === 0, "after a reload nothing of the refused save is stored (found: " + left.join(", ") + ")");
      await page.browserContext().close();
    }

    // Levels in and out: a dropped level loads and downloads back as it was; the zip holds
    // every level as it is; what is too large or badly named is refused.
    {
      const page = await open(browser, 800, 600, true);
      const alpha = fs.readFileSync(path.join(screens, "Alpha.pkr"));
      const beta = fs.readFileSync(path.join(screens, "beta.pkr"));
      await drop(page, "Alpha.pkr", alpha);
      await drop(page, "beta.pkr", beta);
      await replay(page, flow("loaded").steps.filter((step) => step.do !== "file"));
      check(await differingPixels(page, path.join(screens, "loaded.ppm"), "dropped") === 0,
            "a dropped level loads and shows as on the desktop");
      const downloads = path.join(work, "downloads");
      const level = await download(page, "download", downloads);
      check(level && path.basename(level) === "Alpha.pkr" && fs.readFileSync(level).equals(alpha),
            "the loaded level downloads under its name, byte for byte");
      const zip = await download(page, "zip", downloads);
      // unzip -t reads every entry back against its CRC-32 and the central directory.
      const tested = zip && spawnSync("unzip", ["-t", zip], { encoding: "utf8" });
      let same = Boolean(zip) && tested.status === 0 && /No errors detected/.test(tested.stdout);
      if (same) {
        const listed = execFileSync("unzip", ["-Z1", zip]).toString().trim().split("\n").sort();
        same = listed.join(",") === "Alpha.pkr,beta.pkr" &&
               execFileSync("unzip", ["-p", zip, "Alpha.pkr"]).equals(alpha) &&
               execFileSync("unzip", ["-p", zip, "beta.pkr"]).equals(beta);
      }
      check(same, "the zip holds every level, byte for byte, and unzip -t finds no error" +
            (tested && tested.status !== 0 ? ":\n" + tested.stdout + tested.stderr : ""));
      const before = await levels(page);
      await drop(page, "large.pkr", Buffer.alloc(2 * 1024 * 1024));
      check((await levels(page)).join() === before.join() &&
            /larger than 1 MB/.test(await page.$eval("#note", (note) => note.textContent)),
            "a 2 MB file is refused with a message and nothing written");
      await drop(page, ".hidden.pkr", alpha);
      check((await levels(page)).join() === before.join(), "a name the folder cannot hold is refused");
      // The download is the level in the editor: painted over, not saved, it holds the painted
      // cells, as a save then writes them.
      await replay(page, flow("painted").steps);
      const painted = await download(page, "download", path.join(work, "downloads-painted"));
      const paintedBytes = painted && fs.readFileSync(painted);
      const waitStored = stored(page);
      await replay(page, saveSteps("painted.pkr"));
      await waitStored;
      const saved = Buffer.from(await page.evaluate(() => Array.from(FS.readFile("/levels/painted.pkr"))));
      check(painted && path.basename(painted) === "Alpha.pkr" && !paintedBytes.equals(alpha) &&
            paintedBytes.equals(saved), "an unsaved painted level downloads as a save writes it");
      // Under the name typed in the Save panel's field, before Enter: a name the browser cannot
      // hold is refused with the page's message.
      for (const [name, kept] of [["renamed.pkr", true], [".renamed.pkr", false]]) {
        await replay(page, saveSteps(name).slice(0, -1));
        const renamed = await download(page, "download", path.join(work, "downloads-" + name));
        const note = await page.$eval("#note", (element) => element.textContent);
        check(kept ? renamed && path.basename(renamed) === name && fs.readFileSync(renamed).equals(saved)
                   : renamed === null && note.startsWith(name + " not downloaded"),
              "the download is under the typed name, or refused: " + name);
      }
      await close(page, true);
    }

    // The clipboard: Ctrl+C puts the text the level tool shows; pasted rows land.
    {
      const page = await open(browser);
      const loaded = flow("loaded").steps;
      await replay(page, loaded);
      await replay(page, [{ do: "key", code: "KeyC", control: true }]);
      const expected = execFileSync(levelTool, ["show", path.join(screens, "Alpha.pkr")]).toString();
      const onClipboard = await page.evaluate(() => navigator.clipboard.readText());
      check(onClipboard === expected, "Ctrl+C puts on the browser's clipboard what pelkar-level show prints");
      // New, then the copied level pasted at the first cell and saved: the same file.
      await replay(page, [{ do: "click", x: commands.New.x, y: commands.New.y },
                          { do: "move", x: commands.firstCell.x, y: commands.firstCell.y },
                          { do: "key", code: "KeyV", control: true }]);
      const waitStored = stored(page);
      await replay(page, saveSteps("pasted.pkr"));
      await waitStored;
      const pasted = await page.evaluate(() => Array.from(FS.readFile("/levels/pasted.pkr")));
      check(Buffer.from(pasted).equals(fs.readFileSync(path.join(screens, "Alpha.pkr"))),
            "the pasted rows land: saved, the level is the copied one");
      await page.browserContext().close();
    }

    // Unsaved work: the page closed, or its renderer crashed (through the debugging protocol),
    // the next visit of the same storage has the cells back as changes not saved; a save ends
    // them, and the visit after it brings nothing back.
    for (const ending of ["closed", "crashed"]) {
      const context = await browser.createBrowserContext();
      const visit = async () => {
        const page = await context.newPage();
        await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
        await start(page);
        return page;
      };
      const currentLevel = (page) => page.evaluate(() => {
        Module.ccall("pelkar_current_level", "string", [], []);
        return Array.from(FS.readFile("/tmp/page-level.pkr"));
      });
      const holdsChanges = (page) =>
        page.evaluate(() => Module.ccall("pelkar_holds_changes", "number", [], []) === 1);
      let page = await visit();
      check(!(await holdsChanges(page)), ending + ": a fresh editor lets the page go without asking");
      await replay(page, flow("painted").steps);
      const painted = await currentLevel(page);
      check(await holdsChanges(page), ending + ": with changes not saved the page asks before it goes");
      // The copy is in the page's state folder and its store has ended.
      await page.waitForFunction(() => {
        try {
          return FS.readdir("/state/pelkar-editor").some((name) => name.endsWith(".recovery")) &&
                 stateStorage.timer === null && !stateStorage.running && !storage.running;
        } catch (error) {
          return false;
        }
      });
      if (ending === "crashed")
        await page.send("Page.crash").catch(() => {});
      await page.close().catch(() => {});
      page = await visit();
      const recovered = await currentLevel(page);
      check(JSON.stringify(recovered) === JSON.stringify(painted),
            ending + ": the next visit brings the painted cells back");
      check(await holdsChanges(page), ending + ": as changes not saved");
      await replay(page, [{ do: "key", code: "Enter" }]); // the box that says so
      const waitStored = stored(page);
      await replay(page, saveSteps("recovered.pkr"));
      await waitStored;
      await page.waitForFunction(() => stateStorage.timer === null && !stateStorage.running &&
                                        !storage.running);
      check(!(await holdsChanges(page)), ending + ": saved, the page goes without asking");
      // A reload asks nothing now and brings nothing back; with a change not saved it asks.
      await start(page);
      check(page.leaveQuestions === 0, ending + ": a reload after the save does not ask before leaving");
      check(!(await holdsChanges(page)) &&
            JSON.stringify(await currentLevel(page)) === JSON.stringify(new Array(1056).fill(0)),
            ending + ": after the save a reload brings nothing back");
      await replay(page, [{ do: "key", code: "Digit2" },
                          { do: "click", x: commands.firstCell.x, y: commands.firstCell.y }]);
      await page.waitForFunction(() => stateStorage.timer === null && !stateStorage.running);
      await start(page);
      check(page.leaveQuestions === 1, ending + ": a reload with a change not saved asks first (" +
            page.leaveQuestions + " questions)");
      check(await holdsChanges(page), ending + ": and the change comes back");
      await page.close();
      await context.close();
    }

    // Exit: the page says the editor has ended and starts it again with the levels kept.
    {
      const page = await open(browser);
      const ended = page.evaluate(() => new Promise((done) =>
        window.addEventListener("pelkar-ended", () => done(true), { once: true })));
      await replay(page, [{ do: "click", x: commands.Exit.x, y: commands.Exit.y }]);
      check(await ended && await page.$eval("#ended", (box) => getComputedStyle(box).display !== "none"),
            "Exit ends the editor and the page says so");
      await page.click("#restart");
      await page.waitForFunction(() => Module.calledRun && !Module.ended);
      check(true, "the restart button starts the editor again");
      await page.browserContext().close();
    }
  } finally {
    await browser.close();
  }
  console.log(passes + " passed, " + failures + " failed");
  process.exit(failures ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
