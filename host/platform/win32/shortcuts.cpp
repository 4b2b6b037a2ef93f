/*
 * Works out where the application's shortcuts belong and writes .lnk files through the shell's COM
 * objects. The menu and desktop folders come from the shell and the taskbar folder from APPDATA.
 * Shell and COM entry points are looked up by name at run time, so a missing one becomes an
 * ordinary error result. Building the paths and creating a link are separate calls, and the caller
 * passes the chosen path to the second.
 */
#include "../shortcuts.h"

#include "win32.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "../environment.h"

namespace quorvel::platform {
namespace {

// The user's special folder (CSIDL value), as the shell reports it now.
Result<std::filesystem::path> windowsFolder(int folderId) {
    using GetFolderPath = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    // The static keeps the outcome of the first lookup, including a null one, for the life of the
    // process.
    static const auto getFolderPath = win32::boundFunction<GetFolderPath>(L"shell32.dll", "SHGetFolderPathW");
    if (getFolderPath == nullptr) {
        return std::unexpected(win32::resultError("SHGetFolderPathW failed", HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)));
    }
    // SHGetFolderPathW takes no buffer length and expects room for MAX_PATH characters.
    wchar_t buffer[MAX_PATH] = {};
    const HRESULT result = getFolderPath(nullptr, folderId, nullptr, 0, buffer);
    if (FAILED(result)) return std::unexpected(win32::resultError("SHGetFolderPathW failed", result));
    return std::filesystem::path(std::wstring(buffer));
}

} // namespace

std::string_view executableFileName() { return "Quorvel.exe"; }

Result<ShortcutPlaces> shortcutPlaces() {
    auto programs = windowsFolder(CSIDL_PROGRAMS);
    if (!programs) return std::unexpected(programs.error());
    auto desktop = windowsFolder(CSIDL_DESKTOPDIRECTORY);
    if (!desktop) return std::unexpected(desktop.error());
    ShortcutPlaces places;
    // Only the path is built here; the Quorvel subfolder is not created.
    places.menuLink = *programs / L"Quorvel" / L"Quorvel.lnk";
    places.desktopLink = *desktop / L"Quorvel.lnk";
    // Unlike the two folders above, a missing or empty APPDATA is no error: taskbarLink just keeps
    // its default value.
    if (const auto appData = environmentVariable("APPDATA"); appData && !appData->empty()) {
        places.taskbarLink = std::filesystem::path(win32::wide(*appData)) / L"Microsoft" / L"Internet Explorer" /
                             L"Quick Launch" / L"User Pinned" / L"TaskBar" / L"Quorvel.lnk";
    }
    return places;
}

Status createShellLink(const std::filesystem::path& link, const std::filesystem::path& target,
                       const std::filesystem::path& workingFolder, const std::string& description) {
    using CreateInstance = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
    static const auto createInstance = win32::boundFunction<CreateInstance>(L"ole32.dll", "CoCreateInstance");

    // Declared first so that it is released last, after both interfaces.
    win32::ComScope com;
    win32::ComPtr<IShellLinkW> shellLink;
    // A missing CoCreateInstance is turned into an HRESULT so that it shares the failure branch
    // below.
    HRESULT result = createInstance == nullptr
                         ? HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)
                         : createInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                          shellLink.outVoid());
    // A success code with a null pointer is refused too, and reported as E_POINTER because the
    // result itself holds no error.
    if (FAILED(result) || shellLink.get() == nullptr) {
        return std::unexpected(win32::resultError("CoCreateInstance ShellLink failed", FAILED(result) ? result : E_POINTER));
    }
    const std::wstring targetText = target.wstring();
    const std::wstring folderText = workingFolder.wstring();
    const std::wstring descriptionText = win32::wide(description);
    // Each setter runs only if the one before succeeded, so result keeps the first failure.
    result = shellLink->SetPath(targetText.c_str());
    if (SUCCEEDED(result)) result = shellLink->SetWorkingDirectory(folderText.c_str());
    if (SUCCEEDED(result)) result = shellLink->SetDescription(descriptionText.c_str());
    if (FAILED(result)) return std::unexpected(win32::resultError("ShellLink method failed", result));
    // Index 0 picks the first icon inside the target file.
    result = shellLink->SetIconLocation(targetText.c_str(), 0);
    if (FAILED(result)) return std::unexpected(win32::resultError("SetIconLocation failed", result));

    win32::ComPtr<IPersistFile> persistFile;
    // The link's properties live in the shell object, but writing them to disk goes through its
    // IPersistFile interface.
    result = shellLink->QueryInterface(IID_IPersistFile, persistFile.outVoid());
    if (FAILED(result) || persistFile.get() == nullptr) {
        return std::unexpected(win32::resultError("QueryInterface IPersistFile failed", FAILED(result) ? result : E_POINTER));
    }
    result = persistFile->Save(link.wstring().c_str(), TRUE);
    if (FAILED(result)) return std::unexpected(win32::resultError("IPersistFile.Save failed", result));
    return {};
}

} // namespace quorvel::platform
