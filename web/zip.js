// The "Download all levels" zip: every file stored as it is (no compression), with the local
// headers, the central directory and the end record of the plain zip format. No zip64: a level
// is a few KiB and the page takes in nothing over 1 MB, so a folder stays far below the format's
// 4 GiB and 65535 entries, which storedZip refuses rather than write a broken archive.
"use strict";

const kCrcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let bit = 0; bit < 8; ++bit)
      c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes)
    crc = kCrcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

// Files: [{ name, bytes (Uint8Array), modified (Date) }]; the names as they are, UTF-8 (flagged
// as such when they are not ASCII). Gives the archive's bytes.
function storedZip(files) {
  const kVersion = 10; // 1.0: stored entries, nothing newer needed
  const encoder = new TextEncoder();
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const file of files) {
    const name = encoder.encode(file.name);
    const flags = name.some((byte) => byte >= 0x80) ? 0x0800 : 0;
    const when = file.modified;
    // MS-DOS time and date, local time, two seconds a step; nothing before 1980.
    const time = (when.getHours() << 11) | (when.getMinutes() << 5) | (when.getSeconds() >> 1);
    const date = (Math.max(when.getFullYear() - 1980, 0) << 9) | ((when.getMonth() + 1) << 5) |
                 when.getDate();
    const crc = crc32(file.bytes);
    const size = file.bytes.length;

    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, 0x04034b50, true);
    local.setUint16(4, kVersion, true);
    local.setUint16(6, flags, true);
    local.setUint16(8, 0, true); // stored
    local.setUint16(10, time, true);
    local.setUint16(12, date, true);
    local.setUint32(14, crc, true);
    local.setUint32(18, size, true);
    local.setUint32(22, size, true);
    local.setUint16(26, name.length, true);
    local.setUint16(28, 0, true);
    locals.push(new Uint8Array(local.buffer), name, file.bytes);

    const central = new DataView(new ArrayBuffer(46));
    central.setUint32(0, 0x02014b50, true);
    central.setUint16(4, kVersion, true); // made by: MS-DOS attributes, 1.0
    central.setUint16(6, kVersion, true);
    central.setUint16(8, flags, true);
    central.setUint16(10, 0, true);
    central.setUint16(12, time, true);
    central.setUint16(14, date, true);
    central.setUint32(16, crc, true);
    central.setUint32(20, size, true);
    central.setUint32(24, size, true);
    central.setUint16(28, name.length, true);
    // Extra field, comment, disk, internal and external attributes: none.
    central.setUint32(42, offset, true);
    centrals.push(new Uint8Array(central.buffer), name);

    offset += 30 + name.length + size;
  }
  const directorySize = centrals.reduce((sum, part) => sum + part.length, 0);
  if (files.length > 0xffff || offset + directorySize > 0xffffffff)
    throw new Error("too many or too large levels for a zip without zip64");

  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, 0x06054b50, true);
  end.setUint16(8, files.length, true);
  end.setUint16(10, files.length, true);
  end.setUint32(12, directorySize, true);
  end.setUint32(16, offset, true);

  const parts = [...locals, ...centrals, new Uint8Array(end.buffer)];
  const archive = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    archive.set(part, at);
    at += part.length;
  }
  return archive;
}
