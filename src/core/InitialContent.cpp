#include "InitialContent.h"

#include "Database.h"

namespace quillet {

// The shipped catalogue, templates, dictionaries, codes, currencies and first user are added
// here as they are written; a new database is otherwise created empty.
bool fillInitialContent(Database &, QString *)
{
    return true;
}

bool fillSampleContent(Database &, QString *)
{
    return true;
}

} // namespace quillet
