#pragma once

// Lists every stock script class with the type initializer. Only table data
// names these classes, so a program that reads skeletons calls this before it
// builds its first engine (a static initialiser in this library would be
// dropped with its unreferenced object file). Safe to call more than once.
void RegisterStockTypes();

// The lists of stock classes, each in its own registration order.
void RegisterCommonObjects1();
void RegisterCommonObjects3();
