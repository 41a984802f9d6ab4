#include "archive/save_target.h"

#include <cerrno>

#include "archive/pair_files.h"
#include "platform/file_copy.h"
#include "platform/link_destination.h"
#include "platform/paths.h"

namespace archive {
namespace {

Failure refusal(ErrorCode code, const std::string& link, int systemError) {
    return withCause(Failure{code, Operation::SaveFile}, link, systemError);
}

}  // namespace

bool namesTable(const std::string& path, const std::string& table) {
    return !table.empty() && (path == table || platform::sameFile(path, table));
}

SaveTarget saveTargetFor(const std::string& requested, const std::string& sourceTable, const std::string& sourcePack) {
    SaveTarget target;
    target.ofSource = namesTable(requested, sourceTable);
    target.name = target.ofSource ? sourceTable : requested;
    target.packName = target.ofSource ? (sourcePack.empty() ? packPathFor(sourceTable) : sourcePack)
                                      : packNameFor(requested);

    // A table named like a save's own file (a.$t$: perhaps the waiting table of a save
    // of a.tbl that stopped) would have this save take its own table, and that stopped
    // save's journal, for leftovers to remove before it writes its own.
    if (isSaveFile(target.name)) {
        target.refusal = refusal(ErrorCode::SaveFileAsTable, target.name, 0);
        return target;
    }
    const platform::LinkDestination table = platform::linkDestinationOf(target.name);
    const platform::LinkDestination pack = platform::linkDestinationOf(target.packName);
    // A dangling link says where a pair could be made, but not that anybody wants one
    // there (a store folder that is not mounted): nothing is created through it.
    const auto leadsNowhere = [&target](const platform::LinkDestination& destination, const std::string& name) {
        if (destination.error == 0) return false;
        target.refusal = refusal(ErrorCode::LinkLeadsNowhere, name, destination.error == ENOENT ? 0 : destination.error);
        return true;
    };
    if (leadsNowhere(table, target.name) || leadsNowhere(pack, target.packName)) return target;
    target.table = table.path;
    target.pack = pack.path;
    if (!table.throughLink && !pack.throughLink) return target;

    // Through a link, both files are named in their folders' real paths, so that the
    // pack a save derives from the table is the very file the pack's name leads to.
    // It must lie beside the table under the table's own pack name, as loading finds
    // it (for the source, in whatever letter case it was found).
    const std::string linkName = table.throughLink ? target.name : target.packName;
    const std::string realTable = table.throughLink ? table.path : platform::inRealFolder(table.path);
    const std::string realPack = pack.throughLink ? pack.path : platform::inRealFolder(pack.path);
    if (realTable.empty() || realPack.empty()) {
        target.refusal = refusal(ErrorCode::LinkLeadsNowhere, linkName, errno);
        return target;
    }
    // A table link that leads to a pack or to a file of a save would have the table
    // written over that file (a pack's own name gives the pack itself).
    const std::string extension = platform::asciiLower(platform::extensionOf(realTable));
    const std::string ownPack = target.ofSource ? packPathFor(realTable) : packNameFor(realTable);
    if (extension == ".pp" || isSaveFile(realTable) || realPack != ownPack) {
        target.refusal = refusal(ErrorCode::PairAcrossLinks, linkName, 0);
        return target;
    }
    target.table = realTable;
    target.pack = realPack;
    return target;
}

}  // namespace archive
