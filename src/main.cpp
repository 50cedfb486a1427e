/*
 * Hands the whole process to shell::run, which does not return.
 */
#include "lib/startup.h"

int main() { shell::run(); }
