#pragma once

// Lets the hardware and board code show the application's wait cursor (they
// have no user interface of their own): installs their hooks. Called once at
// start-up, after the application object exists.
void InstallWaitCursorHooks();
