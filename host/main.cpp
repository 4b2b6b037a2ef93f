// Quorvel's host: no command line, no console; everything it needs comes from the environment.
#include "app.h"

int main() { return quorvel::runQuorvel(); }
