#pragma once

// Registers every script class a table script may name: the framework's
// stock objects and resources, then the table's own (display layer and
// sounds, the running table, lamps, tilt, sensors, score board, balls,
// system objects). The program calls it once at start-up, before any table
// is read; it may run more than once.
void RegisterTableScriptTypes();
