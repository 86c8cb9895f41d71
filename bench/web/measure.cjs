// The editor's page beside the plain SDL page (bench/web/plain.cpp), both built the same way and
// served from build-web/ on 127.0.0.1, in Debian's chromium, headless: page load to the first
// frame (median of 5 loads; a frame counts once the canvas holds a pixel that is not black, read
// at each animation frame the same way on both pages), the bytes transferred were the server to
// gzip every file, the renderer's main-thread task time over 20 s without input, and for the
// editor a click on a cell to the picture showing it (in animation frames and milliseconds, from
// the page's own clock: see watchClicks). Writes the rows for bench/report.py.
//   node bench/web/measure.cjs URL ROWS.json
"use strict";

const path = require("path");
const fs = require("fs");
const zlib = require("zlib");
const { Browser } = require(path.join(__dirname, "../../tests/web/browser.cjs"));

const [url, output] = process.argv.slice(2);
const kLoads = 5;
const kIdleSeconds = 20;
const kClicks = 24;
// Where the picture's palette button of the third tile type and the grid's cells are (the
// editor's fixed 800 x 600 layout: 24 columns of 32 x 23 pixels from 16, 11).
const kPaletteButton = { x: 139, y: 373 };
const cellCentre = (cell) => ({ x: 16 + (cell % 24) * 32 + 16, y: 11 + Math.floor(cell / 24) * 23 + 11 });

function watchFirstFrame() {
  const poll = () => {
    const canvas = document.getElementById("canvas");
    const context = canvas && canvas.getContext("2d");
    if (context) {
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 0; i < pixels.length; i += 4 * 97) {
        if (pixels[i] | pixels[i + 1] | pixels[i + 2]) {
          window.firstFrame = performance.now();
          return;
        }
      }
    }
    requestAnimationFrame(poll);
  };
  requestAnimationFrame(poll);
}

// Installed before the page's scripts. Every animation frame callback of the page (the editor's
// loop and SDL's too) goes through requestAnimationFrame, wrapped here to count the frames by
// their timestamps and to know whether a drawing happens inside one; every drawing of the
// canvas (putImageData, drawImage) is followed by a read of the watched pixel. After
// window.watchClick(x, y), the first mousedown names the frame it came in; the first drawing
// that changes the pixel at x, y gives the frames from the click to the frame that presents it
// (1: the next animation frame; a drawing outside a frame callback is presented by the frame
// after) and the time from the event's timestamp to the end of that drawing.
function watchClicks() {
  let frames = 0;
  let lastTime = -1;
  let inFrame = false;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    if (time !== lastTime) {
      lastTime = time;
      frames += 1;
    }
    inFrame = true;
    try {
      callback(time);
    } finally {
      inFrame = false;
    }
  });
  let watch = null;
  const pixel = (context, x, y) => Array.from(context.getImageData(x, y, 1, 1).data).join();
  window.watchClick = (x, y) => {
    const canvas = document.getElementById("canvas");
    watch = { x, y, before: pixel(canvas.getContext("2d"), x, y), clickFrame: null, clickTime: null };
    window.clicked = null;
  };
  window.addEventListener("mousedown", (event) => {
    if (watch && watch.clickFrame === null) {
      watch.clickFrame = frames;
      watch.clickTime = event.timeStamp;
    }
  }, true);
  const drawn = (context) => {
    if (!watch || watch.clickFrame === null || context.canvas.id !== "canvas")
      return;
    if (pixel(context, watch.x, watch.y) === watch.before)
      return;
    window.clicked = { frames: (inFrame ? frames : frames + 1) - watch.clickFrame,
                       ms: performance.now() - watch.clickTime };
    watch = null;
  };
  for (const name of ["putImageData", "drawImage"]) {
    const draw = CanvasRenderingContext2D.prototype[name];
    CanvasRenderingContext2D.prototype[name] = function (...values) {
      const result = draw.apply(this, values);
      drawn(this);
      return result;
    };
  }
  requestAnimationFrame(function tick() { requestAnimationFrame(tick); });
}

// A tile type picked, then kClicks clicks on empty cells one after the other: the median and
// the largest count of frames, the median time.
async function measureClicks(browser, address) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await page.evaluateOnNewDocument(watchFirstFrame);
  await page.evaluateOnNewDocument(watchClicks);
  await page.goto(address);
  await page.waitForFunction(() => window.firstFrame !== undefined && Module.calledRun, { timeout: 60000 });
  const pause = () => new Promise((wait) => setTimeout(wait, 100));
  await page.mouse.click(kPaletteButton.x, kPaletteButton.y);
  await pause();
  const clicks = [];
  for (let cell = 48; cell < 48 + kClicks; ++cell) {
    const { x, y } = cellCentre(cell);
    await page.evaluate((x, y) => window.watchClick(x, y), x, y);
    await page.mouse.click(x, y);
    await page.waitForFunction(() => window.clicked, { timeout: 10000 });
    clicks.push(await page.evaluate(() => window.clicked));
    await pause();
  }
  await context.close();
  const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
  return { frames: median(clicks.map((click) => click.frames)),
           mostFrames: Math.max(...clicks.map((click) => click.frames)),
           ms: median(clicks.map((click) => click.ms)) };
}

async function measure(browser, address) {
  const loads = [];
  let bytes = 0;
  for (let load = 0; load < kLoads; ++load) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 800, height: 600 });
    await page.evaluateOnNewDocument(watchFirstFrame);
    // Every response's body, read once it has all come.
    const bodies = [];
    page.on("Network.loadingFinished", ({ requestId }) => bodies.push(
      page.send("Network.getResponseBody", { requestId })
        .then(({ body, base64Encoded }) => Buffer.from(body, base64Encoded ? "base64" : "utf8"))
        .catch(() => Buffer.alloc(0))));
    await page.send("Network.enable");
    await page.goto(address);
    await page.waitForFunction(() => window.firstFrame !== undefined, { timeout: 60000 });
    loads.push(await page.evaluate(() => window.firstFrame));
    if (load === 0)
      for (const body of await Promise.all(bodies))
        bytes += zlib.gzipSync(body, { level: 9 }).length;
    if (load === kLoads - 1) {
      await page.send("Performance.enable");
      const task = async () => (await page.send("Performance.getMetrics")).metrics
        .find((metric) => metric.name === "TaskDuration").value;
      const before = await task();
      await new Promise((wait) => setTimeout(wait, kIdleSeconds * 1000));
      var idle = (await task()) - before;
    }
    await context.close();
  }
  loads.sort((a, b) => a - b);
  return { firstFrame: loads[Math.floor(loads.length / 2)], bytes, idle };
}

(async () => {
  const args = ["--disable-gpu", "--force-color-profile=srgb"];
  if (process.getuid && process.getuid() === 0)
    args.push("--no-sandbox");
  const browser = await Browser.launch({ executablePath: "/usr/bin/chromium", args });
  const editor = await measure(browser, url);
  const plain = await measure(browser, new URL("plain/", url).href);
  const click = await measureClicks(browser, url);
  await browser.close();
  const rows = {
    section: "In the browser",
    compare_title: "plain SDL page",
    method: `Debian's chromium, headless, software drawing; both pages served from build-web/ on ` +
            `127.0.0.1 by Python's static server; first frame: median of ${kLoads} loads in fresh ` +
            `contexts; idle: the renderer's main-thread task time (Performance.getMetrics ` +
            `TaskDuration) over ${kIdleSeconds} s with no input; a click: ${kClicks} clicks on empty ` +
            `cells with a tile type picked, counted in the page from the mousedown to the first ` +
            `drawing of the canvas that changes the cell's centre pixel, in animation frames (by ` +
            `the timestamps of the page's requestAnimationFrame callbacks; 1 is the next frame) ` +
            `and in ms from the event's timestamp. The comparison column is the plain SDL page ` +
            `(bench/web/plain.cpp), built the same way.`,
    rows: [
      { figure: "page load to the first frame", value: editor.firstFrame, unit: "ms", digits: 0,
        goal: { at_most: 1.2 * plain.firstFrame }, compare: plain.firstFrame },
      { figure: "bytes transferred, gzip", value: editor.bytes / 1024, unit: "KiB", digits: 0,
        goal: { at_most: 1.2 * 1024 * 1024 / 1024 }, compare: plain.bytes / 1024 },
      { figure: `renderer task time over ${kIdleSeconds} s idle`, value: editor.idle * 1000,
        unit: "ms", digits: 1, goal: { at_most: Math.max(plain.idle * 1000, 0.0) },
        compare: plain.idle * 1000 },
      { figure: "a click on a cell to the frame showing it, median", value: click.frames,
        unit: "frames", digits: 0, goal: { at_most: 1 } },
      { figure: "a click on a cell to the frame showing it, most", value: click.mostFrames,
        unit: "frames", digits: 0, goal: { at_most: 1 } },
      { figure: "a click on a cell to its picture drawn, median", value: click.ms, unit: "ms",
        digits: 1 },
    ],
  };
  fs.writeFileSync(output, JSON.stringify(rows, null, 1) + "\n");
  console.log(JSON.stringify(rows.rows.map((row) => [row.figure, row.value, row.compare])));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
