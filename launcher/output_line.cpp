/*
 * Sends one line with repeated write calls until every byte is out, retrying on EINTR and stopping
 * silently on any other failure.
 */
#include "launcher/output_line.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace tarvex {

void writeOutputLine(std::string_view text) {
    std::string line(text);
    line.push_back('\n');
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace tarvex
