// The tables through which the libraries below the shell call up the layer
// order: the program installs them all at start-up, before anything runs.
#pragma once

// Installs every table the program provides. Called once by main.
void installProgramServices();
