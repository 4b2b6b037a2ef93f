#include "../folder_picker.h"

#include "process_output.h"

namespace quorvel::platform {
namespace {

// A path is far shorter; more than this is not an answer of the dialog.
constexpr std::size_t kAnswerLimit = 64 * 1024;

struct DialogProgram {
    const char* program;
    std::vector<std::string> arguments;
};

} // namespace

Result<PickedFolder> pickFolder(const std::string& title) {
    const DialogProgram dialogs[] = {
        {"zenity", {"--file-selection", "--directory", "--title=" + title}},
        {"kdialog", {"--title", title, "--getexistingdirectory", "."}},
    };
    for (const auto& dialog : dialogs) {
        if (!findOnPath(dialog.program)) continue;
        ProcessOptions options;
        options.program = dialog.program;
        options.arguments = dialog.arguments;
        auto answer = runAndReadOutput(options, kAnswerLimit);
        if (!answer) return std::unexpected(answer.error());
        // Both programs end with 1 when the user closes the dialog without a choice.
        if (answer->exitCode == 1) return PickedFolder{};
        if (answer->exitCode != 0) return fail(std::string(dialog.program) + ": exit status " + std::to_string(answer->exitCode));
        std::string path = std::move(answer->output);
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
        if (path.empty() || path.front() != '/') return fail(std::string(dialog.program) + ": no folder in its answer");
        return PickedFolder{FolderChoice::Chosen, std::filesystem::path(path)};
    }
    return fail("no folder dialog available");
}

} // namespace quorvel::platform
