import { createFileRoute } from "@tanstack/react-router";

export const Route = createFileRoute("/")({
  component: FirstScreen,
});

/** The first screen until the route table lands: the application's mark. */
function FirstScreen() {
  return (
    <main className="grid h-full place-items-center">
      <img src="/icon-512.png" alt="" width={96} height={96} className="rounded-2xl" />
    </main>
  );
}
