/*
 * Answers for one path at a time whether a history entry must stay. Open takes both stores and
 * prepares the lookups, Keep runs them for each path, and Close undoes whatever Open managed to
 * do. The two favourites lookups run on the favourites connection and belong to this class, while
 * the folder lookup sits in the folder manager. Keep relies on a successful Open.
 */
#include "databases/history_keep.h"

#include <sqlite3.h>

#include "databases/sqlite_steps.h"
#include "settings/paths.h"

namespace databases {

namespace {

constexpr char16_t kIsFavorite[] = u"SELECT updateCount FROM favoriteTable WHERE path = ?";
constexpr char16_t kIsLinkEntry[] = u"SELECT updateCount FROM favoriteSubTable WHERE path = ?";

class RegisteredKeepScope : public HistoryKeepScope {
public:
    RegisteredKeepScope(FavoritesManager& favorites, FolderManager* folders, platform::WindowHandle owner)
        : favorites_(favorites), folders_(folders), owner_(owner) {}

    // A failure returns at once and leaves the earlier steps in place. Each flag is set only after
    // its database has opened, so Close can tell how far this got.
    int Open() override {
        int rc = OpenFavoritesDatabase(favorites_, owner_, favorites_.databasePath);
        if (rc != SQLITE_OK) return rc;
        favoritesOpen_ = true;
        if (folders_) {
            if ((rc = OpenFolderDatabase(*folders_, owner_, folders_->databasePath)) != SQLITE_OK) return rc;
            foldersOpen_ = true;
            if ((rc = PrepareStatement(folders_->db, kRegisteredFileQuery, &folders_->lookupStmt)) != SQLITE_OK) {
                ReportStep(owner_, u"SQLite3 prepare error", 14098, rc);
                return rc;
            }
        }
        for (Query* q : {&favorite_, &link_})
            if ((rc = PrepareStatement(favorites_.database, q->sql, &q->statement)) != SQLITE_OK) {
                ReportStep(owner_, u"SQLite3 prepare error", q->place, rc);
                return rc;
            }
        return SQLITE_OK;
    }

    int Keep(std::u16string_view path, bool& keep) override {
        keep = false;
        for (Query* q : {&favorite_, &link_}) {
            BindTextValue(q->statement, 1, path);
            // The loop runs until no row is left. A failed step ends it just like a finished one,
            // and the reset below then returns the error of that step.
            while (sqlite3_step(q->statement) == SQLITE_ROW)
                keep = true;
            int rc = sqlite3_reset(q->statement);
            if (rc != SQLITE_OK) {
                ReportStep(owner_, u"SQLite3 reset error", q->place + 1, rc);
                return rc;
            }
            if ((rc = sqlite3_clear_bindings(q->statement)) != SQLITE_OK) {
                ReportStep(owner_, u"SQLite3 clear_bindings error", q->place + 2, rc);
                return rc;
            }
            // A hit in the first table skips the second query and the folder lookup.
            if (keep) return SQLITE_OK;
        }
        if (folders_ && settings::ClassifyPath(path) != settings::kPathAddress)
            return IsFileInRegisteredFolder(*folders_, owner_, path, keep);
        return SQLITE_OK;
    }

    // Statements are finalized before their connection closes, because SQLite refuses to close one
    // that still has statements. Cleared pointers and flags make a second call do nothing.
    void Close() override {
        for (Query* q : {&favorite_, &link_})
            if (q->statement)
                if (int rc = FinalizeStatement(q->statement); rc != SQLITE_OK)
                    ReportStep(owner_, u"SQLite3 finalize error", q->place + 3, rc);
        if (foldersOpen_) {
            if (folders_->lookupStmt)
                if (int rc = FinalizeStatement(folders_->lookupStmt); rc != SQLITE_OK)
                    ReportStep(owner_, u"SQLite3 finalize error", 14103, rc);
            CloseFolderDatabase(*folders_);
        }
        if (favoritesOpen_) CloseFavoritesDatabase(favorites_);
        foldersOpen_ = favoritesOpen_ = false;
    }

private:
    struct Query {
        const char16_t* sql;
        // First of four consecutive places: prepare +0, reset +1, clear +2, finalize +3. The
        // favourites query thus uses 11338 to 11341, and the link query starts at 11342.
        int place;
        sqlite3_stmt* statement = nullptr;
    };
    FavoritesManager& favorites_;
    FolderManager* folders_;
    platform::WindowHandle owner_;
    bool favoritesOpen_ = false, foldersOpen_ = false;
    Query favorite_{kIsFavorite, 11338};
    Query link_{kIsLinkEntry, 11342};
};

} // namespace

std::unique_ptr<HistoryKeepScope> MakeRegisteredKeepScope(FavoritesManager& favorites, FolderManager* folders,
                                                          platform::WindowHandle owner) {
    return std::make_unique<RegisteredKeepScope>(favorites, folders, owner);
}

} // namespace databases
