// The archive tool: packs a folder into a WAD archive, lists an archive, extracts it into a
// folder and verifies it (optionally against the folder it was built from). It reads and
// writes archives with the engine's own code, so what it accepts the game can mount. The
// content build makes the game's archives with it.
//
//   wadtool build <folder> <archive> [--store]   every file under the folder, names relative
//                                                with "/", in byte order; --store: no deflate
//   wadtool list <archive>
//   wadtool extract <archive> <folder>
//   wadtool verify <archive> [<folder>]
// Exit status: 0 done, 1 failed (a message on stderr names the file), 2 wrong usage.
#include "engine/core/files/FileStream.h"
#include "engine/core/files/WadArchive.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{

int usage()
{
    std::fprintf(stderr, "usage: wadtool build <folder> <archive> [--store]\n"
                         "       wadtool list <archive>\n"
                         "       wadtool extract <archive> <folder>\n"
                         "       wadtool verify <archive> [<folder>]\n");
    return 2;
}

int failure(const std::string& message)
{
    std::fprintf(stderr, "wadtool: %s\n", message.c_str());
    return 1;
}

bool readWholeFile(const fs::path& path, std::vector<uint8_t>& bytes, std::string& error)
{
    DiskFile file(W(path.string()), DiskFile::READ);
    if (!file.bOpen) {
        error = path.string() + ": cannot be read (missing, a folder, or 2 GiB or larger)";
        return false;
    }
    bytes.assign(static_cast<size_t>(file.size), 0);
    if (file.size > 0 && file.read(bytes.data(), file.size) != file.size) {
        error = path.string() + ": read failed";
        return false;
    }
    return true;
}

// Every regular file under the folder by its name inside the archive, in byte order of the names.
bool collectFolder(const fs::path& folder, const fs::path& skip, std::map<std::string, fs::path>& files,
                   std::string& error)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = folder.string() + ": not a folder";
        return false;
    }
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError)) continue;
        // The archive being written (or checked) may lie inside the folder it comes from.
        if (!skip.empty() && fs::equivalent(it->path(), skip, fileError)) continue;
        files[it->path().lexically_relative(folder).generic_string()] = it->path();
    }
    if (ec) {
        error = folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool openArchive(const std::string& path, std::unique_ptr<DiskFile>& file, WadArchive& archive, std::string& error)
{
    file = std::make_unique<DiskFile>(W(path), DiskFile::READ);
    if (!file->bOpen) {
        error = path + ": cannot be opened";
        return false;
    }
    if (!archive.readDirectory(*file, file->size)) {
        error = N(archive.error);
        return false;
    }
    return true;
}

// An entry may only be written where its name says inside the target folder: a plain relative
// path of non-empty components, none of them "." or "..".
bool isPlainRelativeName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

bool writeFile(const fs::path& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    if (!platform::writeFileAtomically(path.string(), bytes.data(), bytes.size(), &error)) return false;
    // Archives and extracted files are data for everyone who runs the game, not private files.
    std::error_code ec;
    fs::permissions(
        path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read, ec);
    return true;
}

int build(const std::string& folder, const std::string& archivePath, bool compress)
{
    std::map<std::string, fs::path> files;
    std::string error;
    if (!collectFolder(folder, archivePath, files, error)) return failure(error);
    WadWriter writer;
    for (const auto& [name, path] : files) {
        std::vector<uint8_t> bytes;
        if (!readWholeFile(path, bytes, error)) return failure(error);
        writer.add(utf8ToWide(name), std::move(bytes));
    }
    std::vector<uint8_t> archive;
    if (!writer.build(compress, archive)) return failure(archivePath + ": " + N(writer.error));
    if (!writeFile(archivePath, archive, error)) return failure(error);
    int compressed = 0;
    for (const WadEntry& entry : writer.written)
        compressed += entry.isCompressed() ? 1 : 0;
    std::printf("%s: %d entries (%d compressed), %zu bytes\n", archivePath.c_str(),
                static_cast<int>(writer.written.size()), compressed, archive.size());
    return 0;
}

int list(const std::string& archivePath)
{
    std::unique_ptr<DiskFile> file;
    WadArchive archive(W(archivePath));
    std::string error;
    if (!openArchive(archivePath, file, archive, error)) return failure(error);
    for (const WadEntry& e : archive.entries)
        std::printf("%s @ %d (%d/%d bytes) %s\n", N(e.filename).c_str(), e.offset, e.size, e.storedSize,
                    e.isCompressed() ? "COMPRESSED" : "OK");
    return 0;
}

int extract(const std::string& archivePath, const std::string& folder)
{
    std::unique_ptr<DiskFile> file;
    WadArchive archive(W(archivePath));
    std::string error;
    if (!openArchive(archivePath, file, archive, error)) return failure(error);
    // Every name is checked before anything is written, so a hostile archive writes nothing.
    for (const WadEntry& e : archive.entries) {
        if (!isPlainRelativeName(N(e.filename)))
            return failure(archivePath + ": entry '" + N(e.filename) + "' is not a plain relative path");
    }
    for (const WadEntry& e : archive.entries) {
        std::vector<uint8_t> contents(static_cast<size_t>(e.size));
        if (!archive.readEntry(*file, e, contents.data())) return failure(N(archive.error));
        fs::path target = fs::path(folder) / N(e.filename);
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) return failure(target.parent_path().string() + ": " + ec.message());
        if (!writeFile(target, contents, error)) return failure(error);
    }
    std::printf("%s: %d entries extracted into %s\n", archivePath.c_str(), static_cast<int>(archive.entries.size()),
                folder.c_str());
    return 0;
}

int verify(const std::string& archivePath, const std::string& folder)
{
    std::unique_ptr<DiskFile> file;
    WadArchive archive(W(archivePath));
    std::string error;
    if (!openArchive(archivePath, file, archive, error)) return failure(error);
    std::map<std::string, fs::path> sources;
    if (!folder.empty() && !collectFolder(folder, archivePath, sources, error)) return failure(error);
    int problems = 0;
    for (const WadEntry& e : archive.entries) {
        std::vector<uint8_t> contents(static_cast<size_t>(e.size));
        if (!archive.readEntry(*file, e, contents.data())) {
            failure(N(archive.error));
            ++problems;
            continue;
        }
        if (folder.empty()) continue;
        auto source = sources.find(N(e.filename));
        if (source == sources.end()) {
            failure(archivePath + ": entry " + N(e.filename) + " has no file in " + folder);
            ++problems;
            continue;
        }
        std::vector<uint8_t> original;
        if (!readWholeFile(source->second, original, error) || original != contents) {
            failure(archivePath + ": entry " + N(e.filename) + " differs from " + source->second.string());
            ++problems;
        }
        sources.erase(source);
    }
    for (const auto& [name, path] : sources) {
        failure(archivePath + ": " + path.string() + " is missing from the archive");
        ++problems;
    }
    if (problems) return 1;
    std::printf("%s: %d entries OK\n", archivePath.c_str(), static_cast<int>(archive.entries.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    const std::string& command = args[0];
    if (command == "build" && (args.size() == 3 || (args.size() == 4 && args[3] == "--store")))
        return build(args[1], args[2], args.size() == 3);
    if (command == "list" && args.size() == 2) return list(args[1]);
    if (command == "extract" && args.size() == 3) return extract(args[1], args[2]);
    if (command == "verify" && (args.size() == 2 || args.size() == 3))
        return verify(args[1], args.size() == 3 ? args[2] : std::string());
    return usage();
}
