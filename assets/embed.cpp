// Build-time tool: writes one C++ source file that holds the given files as byte arrays and
// defines assets::All() over them.
//   embed OUTPUT.cpp NAME PATH [NAME PATH]...
// Each file is read from PATH and listed under NAME. The bytes go out as string literals with
// octal escapes, which compilers take in much faster than lists of numbers.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The bytes as a run of adjacent string literals, a new one every so often to keep lines short.
void AppendLiteral(std::string& out, const std::string& bytes) {
    constexpr std::size_t lineLength = 120;
    std::size_t lineStart = out.size();
    out += '"';
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value < 0x7F && byte != '"' && byte != '\\' && byte != '?') {
            out += byte;
        } else {
            // Always three digits, so a digit that follows is never read as part of the escape.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", value);
            out += escape;
        }
        if (out.size() - lineStart >= lineLength) {
            out += "\"\n    \"";
            lineStart = out.size() - 5;
        }
    }
    out += '"';
}

std::string QuoteName(const std::string& name) {
    std::string quoted = "\"";
    for (const char letter : name) {
        if (letter == '"' || letter == '\\') {
            quoted += '\\';
        }
        quoted += letter;
    }
    return quoted + '"';
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::cerr << "usage: embed OUTPUT.cpp NAME PATH [NAME PATH]...\n";
        return 2;
    }
    try {
        std::string out = "// Generated at build time by assets/embed.cpp.\n"
                          "#include \"assets/Assets.h\"\n\n"
                          "namespace assets {\nnamespace {\n\n";
        std::vector<std::pair<std::string, std::size_t>> table;
        for (int argument = 2; argument + 1 < argc; argument += 2) {
            const std::string bytes = ReadFile(argv[argument + 1]);
            const std::size_t index = table.size();
            table.emplace_back(argv[argument], bytes.size());
            // The literal's closing zero makes the array one byte longer than the file.
            out += "constexpr unsigned char file" + std::to_string(index) + "[" +
                   std::to_string(bytes.size() + 1) + "] =\n    ";
            AppendLiteral(out, bytes);
            out += ";\n\n";
        }
        out += "constexpr Asset table[] = {\n";
        for (std::size_t index = 0; index < table.size(); ++index) {
            out += "    {" + QuoteName(table[index].first) + ", {file" + std::to_string(index) +
                   ", " + std::to_string(table[index].second) + "}},\n";
        }
        out += "};\n\n} // namespace\n\nstd::span<const Asset> All() { return table; }\n\n"
               "} // namespace assets\n";
        std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
        file << out;
        if (!file) {
            throw std::runtime_error(std::string("cannot write ") + argv[1]);
        }
    } catch (const std::exception& error) {
        std::cerr << "embed: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
