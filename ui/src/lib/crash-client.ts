// The parts of the crash reporting client the interface uses, as one module that the crash
// reporter loads on demand (importing the client's whole namespace dynamically would keep all
// of it in the build).
export { captureException, init } from "@sentry/browser";
