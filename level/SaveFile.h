// SaveFile writes one file so that what is under its name is either replaced whole or left as it
// was, even if the program or the machine stops half-way. It owns the file being written and
// speaks in path names as given by the caller (a bare name resolves against the current folder).
//
// The data goes to a new temporary file in the target's folder, named kTemporaryNamePrefix and
// six random letters or digits whatever the target's name, so that it fits wherever the target
// does; commit() syncs it and renames it over the target, then syncs the folder. Nothing else in
// the folder is touched: a temporary file that a killed save left stays until someone removes
// it. A name that is a symbolic link replaces the file the link points at, and an existing file
// keeps its permission bits (and, as far as the system allows, its owner). Only where no file
// can be created in that folder (the folder is not writable but the file is) is the target
// written over in place instead: the new bytes over the old ones, then the file cut to their
// length, so that a save stopped half-way leaves the old bytes, the new ones or a mix of the two,
// never an empty file.
#pragma once

#include "level/FileSystem.h"
#include "level/UniqueHandle.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace level {

class SaveFile {
public:
    // How the names of temporary files begin; no user names a file like this.
    static constexpr std::string_view kTemporaryNamePrefix = ".pkr-save.";

    // Checks the target and opens the file to write. Throws IoError: 3 for an empty name or a
    // loop of symbolic links, 5 for a target that is not a regular file (a folder, pipe or
    // device), that no one may write to, or that is the running program's own file.
    SaveFile(const std::string& fileName, FileSystem& fileSystem);
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;
    // Without a successful commit() the temporary file is removed and the target stays as it was.
    ~SaveFile() = default;

    // Writes all of data (IoError 101 when the system takes none of it).
    void write(std::span<const unsigned char> data);

    // Makes the written data the target's content.
    void commit();

private:
    // Removes the temporary file when the save does not get as far as renaming it.
    struct TemporaryFile {
        FileSystem& fileSystem;
        std::string path; // empty: nothing to remove
        explicit TemporaryFile(FileSystem& system) : fileSystem(system) {}
        TemporaryFile(const TemporaryFile&) = delete;
        TemporaryFile& operator=(const TemporaryFile&) = delete;
        ~TemporaryFile();
    };

    FileSystem& m_fileSystem;
    std::string m_targetPath;  // symbolic links resolved
    std::string m_folderPath;  // the target's folder, synced after the rename
    TemporaryFile m_temporary; // before m_file, so the file is closed before it is removed
    FileDescriptor m_file;
    std::size_t m_written = 0; // bytes written so far
};

} // namespace level
