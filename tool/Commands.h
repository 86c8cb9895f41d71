// The tool's commands. Each takes the words after its name and returns the exit status; it
// throws UsageError for a command line it cannot run and Failure for anything else that stops it.
#pragma once

#include <span>
#include <string>

namespace tool {

int Show(std::span<const std::string> words);
int FromText(std::span<const std::string> words);
int Check(std::span<const std::string> words);
int Diff(std::span<const std::string> words);
int Render(std::span<const std::string> words);
int Export(std::span<const std::string> words);
int Import(std::span<const std::string> words);
int TiledExtension(std::span<const std::string> words);
int Sheet(std::span<const std::string> words);
int Stats(std::span<const std::string> words);
int Remap(std::span<const std::string> words);
int Merge(std::span<const std::string> words);
int Resolve(std::span<const std::string> words);
int GitSetup(std::span<const std::string> words);
int Recover(std::span<const std::string> words);

} // namespace tool
