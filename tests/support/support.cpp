// Scripted peers and fixtures shared by the tests.
