// Runs inside each test program before main: the test run's environment
// (IH_SOURCE_DIR and the like) becomes the program's environment.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  Object.assign(ENV, process.env);
});
