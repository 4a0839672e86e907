// Operating-system helpers over the platform layer.
#include "engine/core/system/PlatformUtils.h"

#include "engine/core/files/FileStream.h"
#include "engine/core/files/UserDataFile.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/Log.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/SystemPaths.h"

// Wraps platform-layer calls for an engine that works in wide strings: paths are converted to
// UTF-8 on the way in, names and folders to wide text on the way out. The functions keep no state,
// so folders and names are asked of the platform again on each call.
UString getPlatformName()
{
    return u"WIN";
}

UString getVersionString()
{
    return formatString(u"%s v%s.%s %s", PRODUCT_TAG, GAME_VERSION, GAME_PATCH, BUILD_TAG);
}

UString getCommonAppDataFolder()
{
    std::string home = platform::userDataHome();
    // "." has no levels to create. For "/a/b/c" the loop below starts after the leading slash and
    // creates "/a" and "/a/b"; their results are ignored, and only the final call on the whole
    // path decides success.
    if (home == ".") return u".";
    // Create the missing levels of the data home itself (XDG asks for 0700 on new ones).
    for (size_t slash = home.find('/', 1); slash != std::string::npos; slash = home.find('/', slash + 1))
        platform::createPrivateFolder(home.substr(0, slash));
    if (!platform::createPrivateFolder(home)) return u".";
    return utf8ToWide(home);
}

UString getProgramPath()
{
    return utf8ToWide(platform::executablePath());
}

UString getProgramPathFolder()
{
    std::string path = platform::executablePath();
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return u".";
    // A program directly under "/" gives an empty folder, so getProgramDirectory() yields "/" and
    // not "//".
    if (slash == 0) return u"";
    return utf8ToWide(path.substr(0, slash));
}

UString getProgramDirectory()
{
    return getProgramPathFolder() + u"/";
}

UString getCurrentDirectory()
{
    std::string dir = platform::currentDirectory();
    return dir.empty() ? UString(u"Unknown") : utf8ToWide(dir);
}

UString getComputerName()
{
    return utf8ToWide(platform::hostName());
}

UString getUserName()
{
    return utf8ToWide(platform::userName());
}

bool fileExistsOnDisk(const UString& path)
{
    DiskFile file(path, DiskFile::READ);
    return file.bOpen;
}

bool copyFile(const UString& from, const UString& to)
{
    return platform::copyFileAtomically(wideToUtf8(from), wideToUtf8(to));
}

void createFolderForAllUsers(const UString& path)
{
    platform::createPrivateFolder(wideToUtf8(path));
}

bool writeUserFile(const UString& path, const void* data, size_t size)
{
    // Checked before writing, because the rename would replace the only copy of the damaged data.
    if (isUserFileHeld(path)) {
        ZEQ_LOG(u"Not saving over '%s': it is damaged and could not be kept aside.", path.c_str());
        return false;
    }
    std::string error;
    if (platform::writeFileAtomically(wideToUtf8(path), data, size, &error)) return true;
    UString text = utf8ToWide(error);
    ZEQ_LOG(u"Could not save a file: %s", text.c_str());
    return false;
}

void sleepMilliseconds(int milliseconds)
{
    platform::sleepMilliseconds(milliseconds);
}

UString getUserLanguageCode()
{
    return utf8ToWide(platform::userLanguageCode());
}
