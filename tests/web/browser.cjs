// A small driver of Debian's chromium, headless, over the DevTools protocol on a pipe
// (--remote-debugging-pipe: commands go to the browser's descriptor 3, replies and events come
// from its descriptor 4, each message JSON text ended by a NUL byte), one flat session a page.
// It has what the browser tests (tests/web/page-test.cjs) and the browser benchmark
// (bench/web/measure.cjs) use, in the shape they use it, and Node's standard library only.
"use strict";

const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const kCommandTimeout = 60000;
const kWaitTimeout = 30000;
const kControl = 2; // the protocol's modifier bit

// The keys the tests press, by KeyboardEvent.code, as a US keyboard gives them: the key name,
// the Windows virtual key code (which the DOM's keyCode carries), the text a press makes.
const kKeys = {
  Enter: { key: "Enter", keyCode: 13, text: "\r" },
  Space: { key: " ", keyCode: 32, text: " " },
  Period: { key: ".", keyCode: 190, text: "." },
  Minus: { key: "-", keyCode: 189, text: "-" },
  ControlLeft: { key: "Control", keyCode: 17, location: 1, modifier: kControl },
};
for (let letter = 0; letter < 26; ++letter) {
  const upper = String.fromCharCode(65 + letter);
  kKeys["Key" + upper] = { key: upper.toLowerCase(), keyCode: 65 + letter, text: upper.toLowerCase() };
}
for (let digit = 0; digit < 10; ++digit)
  kKeys["Digit" + digit] = { key: String(digit), keyCode: 48 + digit, text: String(digit) };
const kKeyNames = { Control: "ControlLeft" };

function keyOf(name) {
  const code = kKeyNames[name] || name;
  const key = kKeys[code];
  if (!key)
    throw new Error("no such key in the driver: " + name);
  return { code, ...key };
}

// Errors of an evaluation that a navigation cut off: the page was replaced, not wrong.
const kNavigationErrors = /Execution context was destroyed|Cannot find default execution context|Inspected target navigated or closed/;

class Browser {
  // Starts chromium headless with the given extra flags, a fresh profile in userDataDir (a
  // temporary folder, removed by close(), when none is given).
  static async launch({ executablePath = "/usr/bin/chromium", args = [], userDataDir } = {}) {
    const ownProfile = !userDataDir;
    const profile = userDataDir || fs.mkdtempSync(path.join(os.tmpdir(), "chromium-profile-"));
    // No first-run work and nothing fetched from the network behind the tests' back.
    const flags = ["--headless=new", "--remote-debugging-pipe", "--user-data-dir=" + profile,
                   "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--password-store=basic",
                   "--use-mock-keychain", ...args, "about:blank"];
    const child = spawn(executablePath, flags, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    const browser = new Browser(child, ownProfile ? profile : null);
    await browser.send("Browser.getVersion");
    return browser;
  }

  constructor(child, ownProfile) {
    this.child = child;
    this.ownProfile = ownProfile;
    this.nextId = 1;
    this.pending = new Map();
    this.sessions = new Map();
    this.exited = null; // why the browser is gone, once it is
    this.closing = false;
    this.exitWaiters = new Set();
    this.stderr = "";
    child.stderr.on("data", (data) => {
      this.stderr = (this.stderr + data).slice(-4000);
    });
    let buffer = Buffer.alloc(0);
    child.stdio[4].on("data", (data) => {
      buffer = Buffer.concat([buffer, data]);
      for (let end = buffer.indexOf(0); end >= 0; end = buffer.indexOf(0)) {
        const message = JSON.parse(buffer.subarray(0, end).toString("utf8"));
        buffer = buffer.subarray(end + 1);
        this.receive(message);
      }
    });
    child.stdio[3].on("error", () => {}); // a write to a browser that is gone: its exit reports it
    child.stdio[4].on("error", () => {});
    const gone = (why) => {
      if (this.exited)
        return;
      this.exited = this.closing ? "the browser was closed"
                                 : `chromium ended early (${why}); its last output:\n${this.stderr}`;
      for (const { reject, timer } of this.pending.values()) {
        clearTimeout(timer);
        reject(new Error(this.exited));
      }
      this.pending.clear();
      for (const waiter of this.exitWaiters)
        waiter(new Error(this.exited));
    };
    child.on("error", (error) => gone("could not start it: " + error.message));
    child.on("exit", (status, signal) => gone(signal ? "signal " + signal : "exit status " + status));
  }

  receive(message) {
    if (message.id !== undefined) {
      const command = this.pending.get(message.id);
      if (!command)
        return;
      this.pending.delete(message.id);
      clearTimeout(command.timer);
      if (message.error)
        command.reject(new Error(`${command.method}: ${message.error.message}` +
                                 (message.error.data ? ` (${message.error.data})` : "")));
      else
        command.resolve(message.result);
      return;
    }
    const session = this.sessions.get(message.sessionId);
    if (session)
      session.emit(message.method, message.params);
  }

  // One command, on the browser's own session or a page's; rejects with its method and the
  // browser's message when the reply is an error.
  send(method, params = {}, sessionId = undefined) {
    if (this.exited)
      return Promise.reject(new Error(`${method}: ${this.exited}`));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId)
      message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no reply within ${kCommandTimeout / 1000} s`));
      }, kCommandTimeout);
      this.pending.set(id, { method, resolve, reject, timer });
      this.child.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  // Calls back with an error when the browser goes; gives the function that stops it.
  onExit(callback) {
    this.exitWaiters.add(callback);
    return () => this.exitWaiters.delete(callback);
  }

  async createBrowserContext() {
    const { browserContextId } = await this.send("Target.createBrowserContext", { disposeOnDetach: true });
    return new Context(this, browserContextId);
  }

  defaultBrowserContext() {
    return new Context(this, undefined);
  }

  async close() {
    if (this.exited)
      return;
    this.closing = true;
    const ended = new Promise((done) => this.child.once("exit", done));
    await this.send("Browser.close").catch(() => {});
    const timer = setTimeout(() => this.child.kill("SIGKILL"), 5000);
    await ended;
    clearTimeout(timer);
    if (this.ownProfile)
      fs.rmSync(this.ownProfile, { recursive: true, force: true });
  }
}

class Context {
  constructor(browser, id) {
    this.browser = browser;
    this.id = id;
  }

  // Permissions by the protocol's names (Browser.PermissionType), for one origin.
  async grantPermissions(origin, permissions) {
    await this.browser.send("Browser.grantPermissions", { origin, permissions, browserContextId: this.id });
  }

  async newPage() {
    const { targetId } = await this.browser.send("Target.createTarget",
                                                 { url: "about:blank", browserContextId: this.id });
    const { sessionId } = await this.browser.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    this.browser.sessions.set(sessionId, page);
    await page.init();
    return page;
  }

  async close() {
    if (this.id === undefined)
      throw new Error("the browser's default context cannot be closed");
    await this.browser.send("Target.disposeBrowserContext", { browserContextId: this.id });
  }
}

class Page {
  constructor(context, targetId, sessionId) {
    this.context = context;
    this.browser = context.browser;
    this.targetId = targetId; // also the main frame's id
    this.sessionId = sessionId;
    this.listeners = new Map();
    this.navigating = false;
    this.modifiers = 0;
    this.pointer = { x: 0, y: 0, buttons: 0 };
    this.mouse = {
      move: (x, y) => this.mouseEvent("mouseMoved", x, y),
      down: ({ clickCount = 1 } = {}) => this.mouseEvent("mousePressed", this.pointer.x, this.pointer.y, clickCount),
      up: ({ clickCount = 1 } = {}) => this.mouseEvent("mouseReleased", this.pointer.x, this.pointer.y, clickCount),
      // As a real mouse gives a double click: the first press and release, then the second
      // with a click count of 2.
      click: async (x, y, { count = 1 } = {}) => {
        await this.mouse.move(x, y);
        for (let click = 1; click <= count; ++click) {
          await this.mouse.down({ clickCount: click });
          await this.mouse.up({ clickCount: click });
        }
      },
    };
    this.keyboard = {
      down: (name) => this.keyEvent("down", keyOf(name)),
      up: (name) => this.keyEvent("up", keyOf(name)),
      press: async (name) => {
        await this.keyboard.down(name);
        await this.keyboard.up(name);
      },
      type: async (text) => {
        for (const character of text) {
          const code = Object.keys(kKeys).find((name) => kKeys[name].text === character);
          if (!code)
            throw new Error("no key in the driver types " + JSON.stringify(character));
          await this.keyboard.press(code);
        }
      },
    };
  }

  async init() {
    this.on("Runtime.exceptionThrown", ({ exceptionDetails }) =>
      console.log("page error: " + describeException(exceptionDetails)));
    this.on("Page.frameStartedLoading", ({ frameId }) => {
      if (frameId === this.targetId)
        this.navigating = true;
    });
    this.on("Page.frameStoppedLoading", ({ frameId }) => {
      if (frameId === this.targetId)
        this.navigating = false;
    });
    // The page's "leave page?" question (beforeunload) is answered by leaving, and counted.
    this.leaveQuestions = 0;
    this.on("Page.javascriptDialogOpening", ({ type }) => {
      if (type !== "beforeunload")
        return;
      this.leaveQuestions += 1;
      this.send("Page.handleJavaScriptDialog", { accept: true }).catch(() => {});
    });
    await this.send("Page.enable");
    await this.send("Page.setLifecycleEventsEnabled", { enabled: true });
    await this.send("Runtime.enable");
  }

  // A protocol command on this page's session.
  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  // Calls back on every protocol event of this page by the given method name.
  on(method, callback) {
    if (!this.listeners.has(method))
      this.listeners.set(method, []);
    this.listeners.get(method).push(callback);
  }

  emit(method, params) {
    for (const callback of this.listeners.get(method) || [])
      callback(params);
  }

  // The next event that passes the test; rejects after the timeout or when the browser goes.
  waitForEvent(method, test, timeout, what) {
    return new Promise((resolve, reject) => {
      let stopExit = null;
      const timer = setTimeout(() => {
        finish();
        reject(new Error(`${what}: not within ${timeout / 1000} s`));
      }, timeout);
      const listener = (params) => {
        if (test(params)) {
          finish();
          resolve(params);
        }
      };
      const finish = () => {
        clearTimeout(timer);
        stopExit();
        const list = this.listeners.get(method);
        list.splice(list.indexOf(listener), 1);
      };
      stopExit = this.browser.onExit((error) => {
        finish();
        reject(error);
      });
      this.on(method, listener);
    });
  }

  browserContext() {
    return this.context;
  }

  async close() {
    await this.browser.send("Target.closeTarget", { targetId: this.targetId });
    this.browser.sessions.delete(this.sessionId);
  }

  // Navigates the page and waits for its load event (that of this navigation).
  async goto(url, { timeout = kWaitTimeout } = {}) {
    const seen = [];
    const record = (event) => {
      if (event.name === "load" && event.frameId === this.targetId)
        seen.push(event.loaderId);
    };
    this.on("Page.lifecycleEvent", record);
    try {
      const { loaderId, errorText } = await this.send("Page.navigate", { url });
      if (errorText)
        throw new Error(`goto ${url}: ${errorText}`);
      if (!seen.includes(loaderId))
        await this.waitForEvent("Page.lifecycleEvent", (event) => event.name === "load" &&
                                event.frameId === this.targetId && event.loaderId === loaderId,
                                timeout, "goto " + url + ": the load event");
    } finally {
      const list = this.listeners.get("Page.lifecycleEvent");
      list.splice(list.indexOf(record), 1);
    }
  }

  async evaluateExpression(expression) {
    const { result, exceptionDetails } = await this.send("Runtime.evaluate", {
      expression, awaitPromise: true, returnByValue: true, userGesture: true });
    if (exceptionDetails)
      throw new Error("evaluate: " + describeException(exceptionDetails));
    return result.value;
  }

  // The function called in the page with the arguments (as JSON), its result by value once any
  // promise it gives settles; an exception in the page rejects with its text.
  evaluate(fn, ...args) {
    const values = args.map((value) => value === undefined ? "undefined" : JSON.stringify(value));
    return this.evaluateExpression(`(${fn})(${values.join(", ")})`);
  }

  // Polls the function in the page until it gives a true value. An evaluation a navigation cuts
  // off, and an exception while the page is loading (its scripts not all there yet), count as
  // false; another exception rejects.
  async waitForFunction(fn, { timeout = kWaitTimeout, polling = 50 } = {}) {
    const until = Date.now() + timeout;
    for (;;) {
      const loading = this.navigating;
      try {
        if (await this.evaluate(`() => Boolean((${fn})())`))
          return;
      } catch (error) {
        if (!kNavigationErrors.test(error.message) && !(loading || this.navigating))
          throw error;
      }
      if (Date.now() >= until)
        throw new Error(`waitForFunction: still false after ${timeout / 1000} s: ${fn}`);
      await new Promise((wait) => setTimeout(wait, polling));
    }
  }

  async evaluateOnNewDocument(fn) {
    await this.send("Page.addScriptToEvaluateOnNewDocument", { source: `(${fn})()` });
  }

  // The function called with the first element the selector matches (and the arguments).
  $eval(selector, fn, ...args) {
    return this.evaluate(`(selector, ...values) => {
      const element = document.querySelector(selector);
      if (!element)
        throw new Error("no element matches " + selector);
      return (${fn})(element, ...values);
    }`, selector, ...args);
  }

  // A left click at the centre of the first element the selector matches.
  async click(selector) {
    const { x, y } = await this.$eval(selector, (element) => {
      element.scrollIntoView({ block: "center", inline: "center" });
      const box = element.getBoundingClientRect();
      if (!box.width || !box.height)
        throw new Error("the element is not shown");
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    });
    await this.mouse.click(x, y);
  }

  async setViewport({ width, height, deviceScaleFactor = 1 }) {
    await this.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor, mobile: false });
  }

  async mouseEvent(type, x, y, clickCount = 0) {
    if (type === "mousePressed")
      this.pointer.buttons = 1;
    else if (type === "mouseReleased")
      this.pointer.buttons = 0;
    this.pointer.x = x;
    this.pointer.y = y;
    const button = type === "mouseMoved" && !this.pointer.buttons ? "none" : "left";
    await this.send("Input.dispatchMouseEvent", { type, x, y, button, buttons: this.pointer.buttons,
                                                  clickCount, modifiers: this.modifiers });
  }

  // A key down or up as a real keyboard gives it: a key that makes text (none while Control is
  // held) goes down as keyDown with its text, any other as rawKeyDown; a modifier's own events
  // carry the modifiers as they are after its press and after its release.
  async keyEvent(direction, key) {
    if (key.modifier)
      this.modifiers = direction === "down" ? this.modifiers | key.modifier : this.modifiers & ~key.modifier;
    const text = key.text && !(this.modifiers & kControl) ? key.text : undefined;
    const event = { key: key.key, code: key.code, windowsVirtualKeyCode: key.keyCode,
                    nativeVirtualKeyCode: key.keyCode, location: key.location || 0,
                    modifiers: this.modifiers, autoRepeat: false, isKeypad: false };
    if (direction === "down")
      Object.assign(event, text ? { type: "keyDown", text, unmodifiedText: text } : { type: "rawKeyDown" });
    else
      event.type = "keyUp";
    await this.send("Input.dispatchKeyEvent", event);
  }

  // A PNG of the clip (CSS pixels, rounded to whole ones) written to the path.
  async screenshot({ path: file, clip }) {
    const x = Math.round(clip.x);
    const y = Math.round(clip.y);
    const rounded = { x, y, width: Math.round(clip.x + clip.width - x),
                      height: Math.round(clip.y + clip.height - y), scale: 1 };
    const { data } = await this.send("Page.captureScreenshot", { format: "png", clip: rounded });
    fs.writeFileSync(file, Buffer.from(data, "base64"));
  }
}

function describeException(details) {
  const exception = details.exception;
  if (exception)
    return exception.description || String(exception.value);
  return details.text;
}

module.exports = { Browser };
