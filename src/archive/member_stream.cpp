#include "archive/member_stream.h"

#include <algorithm>

#include "platform/file_identity.h"

namespace archive {
namespace {

Failure streamFailure(ErrorCode code, std::string path, int systemError) {
    return withCause(Failure{code, Operation::ExtractFile}, std::move(path), systemError);
}

}  // namespace

MaybeFailure MemberStreamer::copy(const MemberLocation& where, const ByteSink& sink) {
    if (where.path.empty()) return streamFailure(ErrorCode::ContentOpen, std::string(), 0);
    if (!file_ || file_.path() != where.path) {
        file_.close();
        file_ = platform::LockedFile::openForReading(where.path);
        if (!file_) {
            if (where.staged) return streamFailure(ErrorCode::ContentOpen, where.path, file_.openError());
            return packOpenFailure(where.path, where.packIdentity, file_.openError());
        }
        const long long size = file_.size();
        if (size < 0) {
            const int error = file_.lastError();
            file_.close();
            return streamFailure(ErrorCode::ContentRead, where.path, error);
        }
        fileSize_ = std::uint64_t(size);
    }
    // Only the pack the table describes, as the open file is (a pack renamed into
    // place before it was opened is another file, and one written to since is
    // changed), before any byte goes and again after the last.
    auto stillThePack = [&]() -> MaybeFailure {
        if (where.staged || platform::identityOf(file_) == where.packIdentity) return std::nullopt;
        file_.close();
        return streamFailure(ErrorCode::SourceChanged, where.path, 0);
    };
    if (MaybeFailure changed = stillThePack()) return changed;
    if (where.offset + where.length > fileSize_)
        return streamFailure(where.staged ? ErrorCode::ContentRead : ErrorCode::MemberOutsidePack, where.path, 0);
    if (!file_.seekTo(where.offset)) return streamFailure(ErrorCode::ContentRead, where.path, file_.lastError());

    if (piece_.empty()) piece_.resize(kPieceBytes);
    std::uint64_t left = where.length;
    while (left > 0) {
        const std::size_t wanted = std::size_t(std::min<std::uint64_t>(left, piece_.size()));
        const long long got = file_.readSome(piece_.data(), wanted);
        // A file that ends early was cut while it was read.
        if (got <= 0) {
            const int error = got < 0 ? file_.lastError() : 0;
            file_.close();
            return streamFailure(ErrorCode::ContentRead, where.path, error);
        }
        if (const int error = sink(piece_.data(), std::size_t(got)))
            return streamFailure(ErrorCode::ExtractWrite, std::string(), error);
        left -= std::uint64_t(got);
    }
    return stillThePack();
}

}  // namespace archive
