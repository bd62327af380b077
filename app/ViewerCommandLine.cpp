#include "app/ViewerCommandLine.h"

#include <string>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next argument at text: quotes group blanks and are dropped. Returns
// where the argument ends.
const char* NextArgument(const char* text, std::string& argument) {
    argument.clear();
    bool quoted = false;
    for (; *text != '\0' && (quoted || !IsBlank(*text)); ++text) {
        if (*text == '"') {
            quoted = !quoted;
        } else {
            argument += *text;
        }
    }
    return text;
}

}  // namespace

bool HasWaitSwitch(const char* commandLine) {
    if (commandLine == nullptr) {
        return false;
    }
    std::string argument;
    const char* rest = NextArgument(commandLine, argument);   // the program
    while (*rest != '\0') {
        while (IsBlank(*rest)) {
            ++rest;
        }
        if (*rest == '\0') {
            break;
        }
        rest = NextArgument(rest, argument);
        if (argument == "/w") {
            return true;
        }
    }
    return false;
}
