// The editor's page beside the plain SDL page (bench/web/plain.cpp), both built the same way and
// served from build-web/ on 127.0.0.1, in Debian's chromium, headless: page load to the first
// frame (median of 5 loads; a frame counts once the canvas holds a pixel that is not black, read
// at each animation frame the same way on both pages), the bytes transferred were the server to
// gzip every file, and the renderer's main-thread task time over 20 s without input. Writes the
// rows for bench/report.py.
//   node bench/web/measure.cjs URL ROWS.json
"use strict";

const path = require("path");
const fs = require("fs");
const zlib = require("zlib");
const puppeteer = require(path.join(__dirname, "../../web/node_modules/puppeteer-core"));

const [url, output] = process.argv.slice(2);
const kLoads = 5;
const kIdleSeconds = 20;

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

async function measure(browser, address) {
  const loads = [];
  let bytes = 0;
  for (let load = 0; load < kLoads; ++load) {
    const context = await browser.createIncognitoBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 800, height: 600 });
    await page.evaluateOnNewDocument(watchFirstFrame);
    const bodies = [];
    page.on("response", (response) => bodies.push(response.buffer().catch(() => Buffer.alloc(0))));
    await page.goto(address);
    await page.waitForFunction(() => window.firstFrame !== undefined, { timeout: 60000 });
    loads.push(await page.evaluate(() => window.firstFrame));
    if (load === 0)
      for (const body of await Promise.all(bodies))
        bytes += zlib.gzipSync(body, { level: 9 }).length;
    if (load === kLoads - 1) {
      const session = await page.target().createCDPSession();
      await session.send("Performance.enable");
      const task = async () => (await session.send("Performance.getMetrics")).metrics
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
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: "new", args });
  const editor = await measure(browser, url);
  const plain = await measure(browser, new URL("plain/", url).href);
  await browser.close();
  const rows = {
    section: "In the browser",
    method: `Debian's chromium, headless, software drawing; both pages served from build-web/ on ` +
            `127.0.0.1 by Python's static server; first frame: median of ${kLoads} loads in fresh ` +
            `contexts; idle: the renderer's main-thread task time (Performance.getMetrics ` +
            `TaskDuration) over ${kIdleSeconds} s with no input. The comparison column is the plain ` +
            `SDL page (bench/web/plain.cpp), built the same way.`,
    rows: [
      { figure: "page load to the first frame", value: editor.firstFrame, unit: "ms", digits: 0,
        goal: { at_most: 1.2 * plain.firstFrame }, compare: plain.firstFrame },
      { figure: "bytes transferred, gzip", value: editor.bytes / 1024, unit: "KiB", digits: 0,
        goal: { at_most: 1.2 * 1024 * 1024 / 1024 }, compare: plain.bytes / 1024 },
      { figure: `renderer task time over ${kIdleSeconds} s idle`, value: editor.idle * 1000,
        unit: "ms", digits: 1, goal: { at_most: Math.max(plain.idle * 1000, 0.0) },
        compare: plain.idle * 1000 },
    ],
  };
  fs.writeFileSync(output, JSON.stringify(rows, null, 1) + "\n");
  console.log(JSON.stringify(rows.rows.map((row) => [row.figure, row.value, row.compare])));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
