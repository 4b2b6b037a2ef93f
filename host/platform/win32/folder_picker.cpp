/*
 * Shows the Windows folder dialog and returns the chosen path. Control runs in one line: enter
 * COM, create the dialog, set its options, show it, then turn the selected shell item into a file
 * system path. The scoped owners release what was acquired on each early return, in reverse order
 * of declaration.
 */
#include "../folder_picker.h"

#include "win32.h"

#include <objbase.h>
#include <shobjidl.h>

namespace quorvel::platform {
namespace {

// Owns a string the shell allocated with CoTaskMemAlloc.
class ScopedTaskText {
public:
    ScopedTaskText() = default;
    // A copy would free the same string twice.
    ScopedTaskText(const ScopedTaskText&) = delete;
    ScopedTaskText& operator=(const ScopedTaskText&) = delete;
    ~ScopedTaskText() {
        using Free = void(WINAPI*)(LPVOID);
        static const auto free = win32::boundFunction<Free>(L"ole32.dll", "CoTaskMemFree");
        if (text_ != nullptr && free != nullptr) free(text_);
    }
    [[nodiscard]] const wchar_t* get() const { return text_; }
    // Hands the slot to a call that fills it. The old pointer is not freed, so use it once, on an
    // empty object.
    [[nodiscard]] PWSTR* out() { return &text_; }

private:
    PWSTR text_ = nullptr;
};

} // namespace

Result<PickedFolder> pickFolder(const std::string& title) {
    using CreateInstance = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
    // Looked up on the first call and kept for later ones.
    static const auto createInstance = win32::boundFunction<CreateInstance>(L"ole32.dll", "CoCreateInstance");
    if (createInstance == nullptr) return std::unexpected(win32::resultError("CoCreateInstance", HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)));

    // Declared first so that COM is left last, after every interface is released.
    win32::ComScope com;
    win32::ComPtr<IFileOpenDialog> dialog;
    HRESULT result = createInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                    dialog.outVoid());
    if (FAILED(result) || dialog.get() == nullptr) {
        // A call that reports success but yields no object has no failure code of its own, so
        // E_POINTER stands in.
        return std::unexpected(win32::resultError("CoCreateInstance FileOpenDialog", FAILED(result) ? result : E_POINTER));
    }
    FILEOPENDIALOGOPTIONS options = 0;
    // The new flags are added to the dialog's present options, which would otherwise be lost.
    // FOS_PICKFOLDERS is what makes it choose folders rather than files.
    if (SUCCEEDED(dialog->GetOptions(&options))) {
        (void)dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    }
    (void)dialog->SetTitle(win32::wide(title).c_str());
    // Blocks until the user closes the dialog.
    result = dialog->Show(nullptr);
    // Cancelling is a normal outcome: the caller gets a default PickedFolder, not an error.
    if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return PickedFolder{};
    if (FAILED(result)) return std::unexpected(win32::resultError("IFileOpenDialog::Show", result));
    win32::ComPtr<IShellItem> item;
    result = dialog->GetResult(item.out());
    if (FAILED(result) || item.get() == nullptr) return std::unexpected(win32::resultError("IFileOpenDialog::GetResult", result));
    ScopedTaskText path;
    result = item->GetDisplayName(SIGDN_FILESYSPATH, path.out());
    if (FAILED(result) || path.get() == nullptr) return std::unexpected(win32::resultError("IShellItem::GetDisplayName", result));
    // The path is copied here, before the shell's string is freed on return.
    return PickedFolder{FolderChoice::Chosen, std::filesystem::path(std::wstring(path.get()))};
}

} // namespace quorvel::platform
