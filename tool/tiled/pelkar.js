// Pelkar levels (.pkr) in Tiled: a map format that reads a level as a 24 x 11 map of 32 x 23
// tiles with one tile layer, and writes such a map back as the level's 1,056 bytes (264 cells,
// each a signed 32-bit little-endian value, row by row from the top-left). The tileset "pelkar"
// holds the editor's five tile pictures (pelkar-tiles.png beside this file); tile N is tile type
// N, and an empty cell is type 0. A value that is not a tile type is kept as the map property
// "cell I" (I = row * 24 + column) over an empty cell, and written back into that cell unless a
// tile was painted there. The tiles carry the names the game's project file gives the types.
// Written by `pelkar-level tiled-extension`.

var pelkarFolder = __filename.replace(/[^\/\\]*$/, "");
var pelkarColumns = 24, pelkarRows = 11, pelkarCells = 264, pelkarLevelBytes = 1056;
var pelkarTileWidth = 32, pelkarTileHeight = 23, pelkarTileTypes = 5;

function pelkarTileset() {
    var tileset = new Tileset("pelkar");
    tileset.setTileSize(pelkarTileWidth, pelkarTileHeight);
    tileset.image = pelkarFolder + "pelkar-tiles.png";
    return tileset;
}

// The names the game's project file (pelkar.toml beside the level) gives the tile types, on the
// tileset's tiles as their property "name". Only [tiles] entries of the plain form
// `N = "name"` (or 'name') are read; the level tool reads the whole file.
function pelkarNameTiles(tileset, levelFileName) {
    var projectFile = levelFileName.replace(/[^\/\\]*$/, "") + "pelkar.toml";
    if (!File.exists(projectFile))
        return;
    var file = new TextFile(projectFile, TextFile.ReadOnly);
    var lines = file.readAll().split(/\r?\n/);
    file.close();
    var inTiles = false;
    for (var index = 0; index < lines.length; ++index) {
        var line = lines[index].trim();
        if (line.charAt(0) === "[") {
            inTiles = /^\[\s*tiles\s*\]\s*(#.*)?$/.test(line);
            continue;
        }
        var entry = inTiles && /^"?([0-4])"?\s*=\s*(?:"([^"\\]*)"|'([^']*)')\s*(#.*)?$/.exec(line);
        if (entry)
            tileset.tile(Number(entry[1])).setProperty("name",
                                                       entry[2] !== undefined ? entry[2] : entry[3]);
    }
}

function pelkarPlace(cell) {
    return "row " + (Math.floor(cell / pelkarColumns) + 1) + ", column " +
           (cell % pelkarColumns + 1);
}

// The tile layers of the map, those inside group layers included.
function pelkarTileLayers(layers) {
    var found = [];
    for (var index = 0; index < layers.length; ++index) {
        var layer = layers[index];
        if (layer.isTileLayer)
            found.push(layer);
        else if (layer.isGroupLayer)
            found = found.concat(pelkarTileLayers(layer.layers));
    }
    return found;
}

// The level's cells for the map, or a string saying why the map is not a level.
function pelkarCellsOf(map) {
    if (map.orientation !== TileMap.Orthogonal)
        return "the map is not orthogonal";
    if (map.infinite)
        return "an infinite map, not one of 24 x 11 cells";
    if (map.width !== pelkarColumns || map.height !== pelkarRows)
        return "map of " + map.width + " x " + map.height + " cells, not 24 x 11";
    if (map.tileWidth !== pelkarTileWidth || map.tileHeight !== pelkarTileHeight)
        return "tiles of " + map.tileWidth + " x " + map.tileHeight + " pixels, not 32 x 23";
    var layers = [];
    for (var index = 0; index < map.layerCount; ++index)
        layers.push(map.layerAt(index));
    var tileLayers = pelkarTileLayers(layers);
    if (tileLayers.length !== 1)
        return tileLayers.length + " tile layers, not 1";
    var layer = tileLayers[0];
    var properties = map.properties();
    var cells = [];
    for (var cell = 0; cell < pelkarCells; ++cell) {
        var x = cell % pelkarColumns, y = Math.floor(cell / pelkarColumns);
        var tile = layer.tileAt(x, y);
        if (!tile) {
            var kept = properties["cell " + cell];
            cells.push(typeof kept === "number" ? kept : 0);
            continue;
        }
        var placed = layer.cellAt(x, y);
        if (placed.flippedHorizontally || placed.flippedVertically ||
            placed.flippedAntiDiagonally || placed.rotatedHexagonal120)
            return "flipped or rotated tile at " + pelkarPlace(cell);
        var tileset = tile.tileset;
        if (tileset.name !== "pelkar" || tileset.tileWidth !== pelkarTileWidth ||
            tileset.tileHeight !== pelkarTileHeight)
            return "tile of tileset '" + tileset.name + "' at " + pelkarPlace(cell) +
                   " (cells are tiles of the 32 x 23 tileset 'pelkar')";
        if (tile.id < 0 || tile.id >= pelkarTileTypes)
            return "tile " + tile.id + " of tileset 'pelkar' at " + pelkarPlace(cell) +
                   " is not a tile type (0 to 4)";
        cells.push(tile.id);
    }
    return cells;
}

tiled.registerMapFormat("pelkar", {
    name: "Pelkar level",
    extension: "pkr",

    read: function(fileName) {
        var file = new BinaryFile(fileName, BinaryFile.ReadOnly);
        var bytes = file.readAll();
        file.close();
        if (bytes.byteLength < pelkarLevelBytes)
            throw new Error(fileName + ": " + bytes.byteLength + " bytes, not 1056");
        // The first 1,056 bytes, as the editor loads them.
        var values = new DataView(bytes, 0, pelkarLevelBytes);
        var map = new TileMap();
        map.setSize(pelkarColumns, pelkarRows);
        map.setTileSize(pelkarTileWidth, pelkarTileHeight);
        map.orientation = TileMap.Orthogonal;
        map.layerDataFormat = TileMap.CSV;
        var tileset = pelkarTileset();
        pelkarNameTiles(tileset, fileName);
        map.addTileset(tileset);
        var layer = new TileLayer("level");
        layer.width = pelkarColumns;
        layer.height = pelkarRows;
        var edit = layer.edit();
        for (var cell = 0; cell < pelkarCells; ++cell) {
            var value = values.getInt32(cell * 4, true);
            if (value > 0 && value < pelkarTileTypes)
                edit.setTile(cell % pelkarColumns, Math.floor(cell / pelkarColumns),
                             tileset.tile(value));
            else if (value !== 0)
                map.setProperty("cell " + cell, value);
        }
        edit.apply();
        map.addLayer(layer);
        return map;
    },

    write: function(map, fileName) {
        var cells = pelkarCellsOf(map);
        if (typeof cells === "string") {
            // Tiled shows the returned message when it saves; its command line (--export-map)
            // reports only that the write failed, so the reason goes to the console too.
            var message = fileName + ": " + cells;
            console.error(message);
            return message;
        }
        var bytes = new ArrayBuffer(pelkarLevelBytes);
        var values = new DataView(bytes);
        for (var cell = 0; cell < pelkarCells; ++cell)
            values.setInt32(cell * 4, cells[cell], true);
        // Through a temporary file renamed over the old one on commit, so a failed save leaves
        // the old file.
        var file = new BinaryFile(fileName, BinaryFile.WriteOnly);
        file.write(bytes);
        file.commit();
        return undefined;
    },
});
