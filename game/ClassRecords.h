// The class table: the records of every class a data script may create by
// name (see lang/Class.h for adding one).
#pragma once

#include <vector>

// Keeps the table's records in a static link. The program entry calls it
// once; the records themselves registered before main ran.
void linkClassRecords();

// The names of the table's records, in registration order.
const std::vector<const char*>& classRecordNames();
