// The page around the editor: it mounts the browser's storage as the level folder before the
// program starts and stores the folder after every save, mounts it too as the state folder where
// the editor keeps its unsaved work (stored at most once a second) and asks before the page is
// left while the editor holds changes not saved, scales the 800 x 600 picture by the
// largest whole factor of device pixels that fits the window, leaves F11 and Alt+Enter to the
// browser, keeps the clipboard text the program copies and pastes, brings .pkr files in and
// takes levels out, and says when the editor has ended.
"use strict";

const kLevels = "/levels";
// The editor's recovery copies (level/RecoveryFolderWeb.cpp).
const kState = "/state";
const kPicture = { width: 800, height: 600 };
const kLargestImport = 1024 * 1024;
const kBarHeight = 28; // as index.html gives it
const canvas = document.getElementById("canvas");
const bar = document.getElementById("bar");
const note = document.getElementById("note");

function say(text) {
  note.textContent = text;
}

// Where the program writes the level in the editor for "Download level" (app/PageLevelWeb.cpp).
const kPageLevel = "/tmp/page-level.pkr";

// Storing the folder: one store at a time; a save during a store is stored right after it.
const storage = {
  running: false,
  again: false,
  store() {
    if (this.running) {
      this.again = true;
      return;
    }
    this.running = true;
    FS.syncfs(false, (error) => {
      this.running = false;
      if (error) {
        const reason = (error && (error.name || error.message)) || String(error);
        showInEditor("Level not kept in the browser's storage (" + reason + "): the editor keeps it open");
        window.dispatchEvent(new CustomEvent("pelkar-stored", { detail: { ok: false, reason } }));
      } else {
        window.dispatchEvent(new CustomEvent("pelkar-stored", { detail: { ok: true } }));
      }
      if (this.again) {
        this.again = false;
        this.store();
      }
    });
  },
};

function showInEditor(message) {
  if (Module.calledRun && !Module.ended)
    Module.ccall("pelkar_show_message", null, ["string"], [message]);
  else
    say(message);
}

// The program's paths may be relative to its current folder (the level folder, once a panel
// has opened).
function absolute(path) {
  return typeof path !== "string" || path.startsWith("/") ? path : FS.cwd().replace(/\/$/, "") + "/" + path;
}

function inLevels(path) {
  return typeof path === "string" && path.startsWith(kLevels + "/");
}

function inState(path) {
  return typeof path === "string" && path.startsWith(kState + "/");
}

// The recovery copies change with every press: they are stored at most once a second, the
// first change at once.
const stateStorage = {
  last: 0,
  timer: null,
  soon() {
    if (this.timer !== null)
      return;
    const wait = Math.max(0, this.last + 1000 - Date.now());
    this.timer = setTimeout(() => this.now(), wait);
  },
  running: false,
  again: false,
  now() {
    if (this.timer !== null)
      clearTimeout(this.timer);
    this.timer = null;
    this.last = Date.now();
    if (this.running) {
      this.again = true;
      return;
    }
    // The state folder's mount alone: a refused store of it is no level lost, and the editor
    // works on without it.
    this.running = true;
    IDBFS.syncfs(FS.lookupPath(kState).node.mount, false, (error) => {
      this.running = false;
      if (error)
        console.error("Unsaved work not kept in the browser's storage: " +
                      ((error && (error.name || error.message)) || String(error)));
      if (this.again) {
        this.again = false;
        this.now();
      }
    });
  },
};

// Emscripten's IDBFS loses a failed store: a request's error reaches it as nothing and is kept
// from aborting the transaction, and a transaction aborted (a full storage) is never reported,
// so the store neither ends nor fails. Here the folder is stored in one transaction that either
// completes or is aborted whole, and the callback hears which, with the error.
function reconcile(source, destination, callback) {
  const changed = (key) => !destination.entries[key] ||
    source.entries[key].timestamp.getTime() !== destination.entries[key].timestamp.getTime();
  const create = Object.keys(source.entries).filter(changed).sort();
  const remove = Object.keys(destination.entries).filter((key) => !source.entries[key]).sort().reverse();
  if (!create.length && !remove.length)
    return callback(null);
  const database = source.type === "remote" ? source.db : destination.db;
  let transaction;
  try {
    transaction = database.transaction([IDBFS.DB_STORE_NAME], "readwrite");
  } catch (error) {
    return callback(error);
  }
  const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
  let failure = null;
  let reported = false;
  const report = (error) => {
    if (!reported) {
      reported = true;
      callback(error);
    }
  };
  const fail = (error) => {
    if (failure)
      return;
    failure = error || new DOMException("The level folder could not be stored.", "UnknownError");
    try {
      transaction.abort();
    } catch (ignored) {
      // Already ended: its own abort event reports it.
    }
  };
  const request = (make, then) => {
    try {
      const made = make();
      made.onsuccess = () => then && then(made.result);
      made.onerror = () => fail(made.error);
    } catch (error) {
      fail(error);
    }
  };
  const done = (error) => error && fail(error);
  transaction.oncomplete = () => report(failure);
  transaction.onabort = () => report(transaction.error || failure ||
                                     new DOMException("The store was aborted.", "AbortError"));
  for (const path of create) {
    if (destination.type === "local")
      request(() => store.get(path), (entry) => IDBFS.storeLocalEntry(path, entry, done));
    else
      IDBFS.loadLocalEntry(path, (error, entry) => error ? fail(error) : request(() => store.put(entry, path)));
  }
  for (const path of remove) {
    if (destination.type === "local")
      IDBFS.removeLocalEntry(path, done);
    else
      request(() => store.delete(path));
  }
}

function mountLevels() {
  IDBFS.reconcile = reconcile;
  FS.mkdir(kLevels);
  FS.mount(IDBFS, {}, kLevels);
  FS.mkdir(kState);
  FS.mount(IDBFS, {}, kState);
  addRunDependency("levels");
  FS.syncfs(true, (error) => {
    if (error)
      say("The browser's storage cannot be read: levels are kept only until the page closes.");
    removeRunDependency("levels");
  });
  // A save writes a temporary file and renames it into place: the rename stores the folder.
  const rename = FS.rename;
  FS.rename = function (from, to) {
    const result = rename.apply(this, arguments);
    to = absolute(to);
    // Stored once the program's pass is over, so that the recovery copy the save ends goes in
    // the same store as the level: a reload right after Save brings nothing back.
    if (inLevels(to))
      queueMicrotask(() => storage.store());
    else if (inState(to))
      stateStorage.soon();
    return result;
  };
  // A recovery copy removed (a save, New, Exit) is stored as gone.
  const unlink = FS.unlink;
  FS.unlink = function (path) {
    const result = unlink.apply(this, arguments);
    if (inState(absolute(path)))
      stateStorage.soon();
    return result;
  };
}

// Leaving the page loses nothing that is saved; changes not saved ask first. Either way a store
// that waits goes now.
window.addEventListener("beforeunload", (event) => {
  if (stateStorage.timer !== null)
    stateStorage.now();
  if (Module.calledRun && !Module.ended &&
      Module.ccall("pelkar_holds_changes", "number", [], []) === 1) {
    event.preventDefault();
    event.returnValue = "";
  }
});

// The scale: the largest whole factor of device pixels that fits, at least 1; centred by the
// page's layout, black around.
function fit() {
  const ratio = window.devicePixelRatio || 1;
  const scale = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / kPicture.width,
                                                window.innerHeight * ratio / kPicture.height)));
  canvas.style.width = (kPicture.width * scale / ratio) + "px";
  canvas.style.height = (kPicture.height * scale / ratio) + "px";
  canvas.dataset.scale = String(scale);
  // The buttons sit in the margin above the picture when it has room for them.
  const margin = (window.innerHeight - kPicture.height * scale / ratio) / 2;
  bar.classList.toggle("hidden", margin < kBarHeight && !bar.matches(":hover"));
}

document.getElementById("edge").addEventListener("mouseenter", () => bar.classList.remove("hidden"));
bar.addEventListener("mouseleave", fit);
window.addEventListener("resize", fit);

// Keys the page takes before the program: F11 and Alt+Enter belong to the browser; a paste key
// first reads the browser's clipboard, holding the program's input until it has.
window.addEventListener("keydown", (event) => {
  if (event.key === "F11" || (event.key === "Enter" && event.altKey)) {
    event.stopImmediatePropagation();
    return;
  }
  const paste = ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "v") ||
                (event.shiftKey && event.key === "Insert");
  if (paste && navigator.clipboard && navigator.clipboard.readText) {
    Module.inputHeld = true;
    const release = () => { Module.inputHeld = false; };
    const timer = setTimeout(release, 10000);
    navigator.clipboard.readText().then((text) => { Module.clipboard.text = text; },
                                        () => {}).finally(() => { clearTimeout(timer); release(); });
  }
}, true);

// Files in: dropped on the page or picked with the button. Refused whole, with nothing written,
// when larger than 1 MB or named as the folder cannot hold; a file of the same name is replaced
// only when the user agrees.
function nameRefused(name) {
  return name === "" || name === "." || name === ".." || name.startsWith(".") ||
         /[\/\\\u0000-\u001f]/.test(name) || new TextEncoder().encode(name).length > 255;
}

async function bringIn(files) {
  const taken = [];
  for (const file of files) {
    if (file.size > kLargestImport) {
      say(file.name + " not added: larger than 1 MB.");
      continue;
    }
    if (nameRefused(file.name)) {
      say(file.name + " not added: the level folder cannot hold that name.");
      continue;
    }
    const path = kLevels + "/" + file.name;
    if (FS.analyzePath(path).exists && !window.confirm("Replace the level " + file.name + "?"))
      continue;
    const bytes = new Uint8Array(await file.arrayBuffer());
    FS.writeFile(path, bytes);
    taken.push(file.name);
  }
  if (taken.length) {
    storage.store();
    say("Added: " + taken.join(", "));
  }
  window.dispatchEvent(new CustomEvent("pelkar-imported", { detail: { taken } }));
}

const picker = document.getElementById("files");
document.getElementById("open").addEventListener("click", () => picker.click());
picker.addEventListener("change", () => { bringIn(Array.from(picker.files)); picker.value = ""; });
window.addEventListener("dragover", (event) => event.preventDefault());
window.addEventListener("drop", (event) => {
  event.preventDefault();
  bringIn(Array.from(event.dataTransfer.files));
});

// Files out.
function hand(name, bytes, type) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function levelNames() {
  return FS.readdir(kLevels).filter((name) => !name.startsWith(".") &&
                                             FS.isFile(FS.stat(kLevels + "/" + name).mode));
}

// The level as it is in the editor, unsaved changes included, under the name in its file panel's
// name field.
document.getElementById("download").addEventListener("click", () => {
  const running = Module.calledRun && !Module.ended;
  const name = running ? Module.ccall("pelkar_current_level", "string", [], []) : null;
  if (!name) {
    say("No level in the editor to download.");
    return;
  }
  if (nameRefused(name)) {
    say(name + " not downloaded: the browser's file system cannot hold that name.");
    return;
  }
  hand(name, FS.readFile(kPageLevel), "application/octet-stream");
});

document.getElementById("zip").addEventListener("click", () => {
  const files = levelNames().map((name) => ({ name, bytes: FS.readFile(kLevels + "/" + name),
                                                modified: new Date(FS.stat(kLevels + "/" + name).mtime) }));
  hand("levels.zip", storedZip(files), "application/zip");
});

document.getElementById("fullscreen").addEventListener("click", () => {
  document.documentElement.requestFullscreen().catch(() => say("The browser refused full screen."));
});

document.getElementById("restart").addEventListener("click", () => window.location.reload());

var Module = {
  canvas,
  preRun: [mountLevels],
  postRun: [() => { fit(); canvas.focus(); }],
  inputHeld: false,
  // The clipboard text the program copies and pastes, handed to the browser's clipboard too.
  clipboard: {
    text: "",
    put(text) {
      this.text = text;
      if (navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(text).catch(() => {});
    },
  },
  editorEnded(status) {
    Module.ended = true;
    canvas.style.display = "none";
    document.getElementById("ended").style.display = "flex";
    window.dispatchEvent(new CustomEvent("pelkar-ended", { detail: { status } }));
  },
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
};
