// Following links on POSIX: the chain is read link by link (readlink), so that a link
// that leads nowhere still tells where it leads.

#include "platform/link_destination.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace platform {
namespace {

// As many links as the kernel follows in one path before it gives up with ELOOP.
constexpr int kMaxLinks = 40;

// The text of the link at `path`; false with errno set when it cannot be read.
bool readLinkText(const std::string& path, std::size_t sizeHint, std::string& text) {
    std::vector<char> buffer(sizeHint + 2);
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) return false;
        // A link that grew between the lstat and the read: read it again, larger.
        if (std::size_t(length) < buffer.size()) {
            text.assign(buffer.data(), std::size_t(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::string inRealFolder(const std::string& path) {
    const std::string folder = folderPart(path);
    const std::unique_ptr<char, void (*)(void*)> real(::realpath(folder.empty() ? "." : folder.c_str(), nullptr),
                                                     &std::free);
    if (!real) return std::string();
    std::string result = real.get();
    if (result.empty() || result.back() != '/') result += '/';
    return result + fileNamePart(path);
}

LinkDestination linkDestinationOf(const std::string& path) {
    LinkDestination destination;
    destination.path = path;
    std::string current = path;
    for (int links = 0;; ++links) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0) {
            // Nothing at the path itself is no link; nothing at the end of a chain is
            // a dangling link.
            if (destination.throughLink) destination.error = errno;
            break;
        }
        if (!S_ISLNK(info.st_mode)) break;
        if (links == kMaxLinks) {
            destination.error = ELOOP;
            break;
        }
        destination.throughLink = true;
        std::string text;
        if (!readLinkText(current, std::size_t(info.st_size), text)) {
            destination.error = errno;
            break;
        }
        current = !text.empty() && text.front() == '/' ? text : folderPart(current) + text;
    }
    if (!destination.throughLink) return destination;
    const std::string real = inRealFolder(current);
    if (real.empty()) {
        if (destination.error == 0) destination.error = errno;
        destination.path = current;
    } else {
        destination.path = real;
    }
    return destination;
}

}  // namespace platform
