/*
 * Fills in a failure's file and errno, keeping its code and operation.
 */
#include "archive/failure.h"

#include <utility>

namespace archive {

Failure withCause(Failure failure, std::string path, int systemError) {
    failure.path = std::move(path);
    failure.systemError = systemError;
    return failure;
}

}  // namespace archive
