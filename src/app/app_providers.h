#pragma once

class AppRouter;

// The router of the program's root scope.
AppRouter *rootAppRouter();
