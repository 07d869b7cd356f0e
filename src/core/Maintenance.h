#pragma once
// The cache clean-up: template cache names emptied, orphaned template rows removed, and the
// pictures in Image/ that no template uses deleted.

#include <QString>

namespace quillet {

class Database;

struct CacheCleanup {
    bool refused = false;     // the item catalogue is empty: nothing was touched
    bool databaseOk = false;  // the statements were committed
    QString error;            // the database's text when !databaseOk
    int picturesDeleted = 0;
};

// Runs the clean-up over the database and the picture folder `imageDir`. The statements run
// in one transaction; pictures are kept when their name contains "SYS_" (any case), is
// dhd_default.jpg, or is part of some template's ImgFile. Only *.jpg files are considered.
CacheCleanup cleanCache(Database &db, const QString &imageDir);

} // namespace quillet
