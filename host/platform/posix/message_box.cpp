#include "../message_box.h"

#include "../process.h"

namespace quorvel::platform {

void showErrorBox(const std::string& caption, const std::string& text) {
    // The first desktop dialog program that exists shows the box; without one the text is only logged.
    const struct {
        const char* program;
        std::vector<std::string> arguments;
    } candidates[] = {
        {"zenity", {"--error", "--no-markup", "--title=" + caption, "--text=" + text}},
        {"kdialog", {"--title", caption, "--error", text}},
        {"xmessage", {"-center", "-title", caption, text}},
    };
    for (const auto& candidate : candidates) {
        if (!findOnPath(candidate.program)) continue;
        ProcessOptions options;
        options.program = candidate.program;
        options.arguments = candidate.arguments;
        if (runAndWait(options)) return;
    }
}

} // namespace quorvel::platform
