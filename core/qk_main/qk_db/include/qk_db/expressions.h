// The history database's data elements and scheduler: the archived
// expression that files its values in its table's write queue and answers
// history questions from its cache, the alarmed expression that writes its
// alarm events and answers alarm questions, and the scheduler that the
// compiler makes from the built-in class "i ARCHIVING SCHEDULER" (its
// Initialize connects the databases, its Finalize disconnects them).
#pragma once

namespace qk_db {

class CDBArchivedExpression;
class CDBAlarmedExpression;
class CDBScheduler;

} // namespace qk_db
