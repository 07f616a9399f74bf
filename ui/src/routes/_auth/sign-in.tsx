import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterPage } from "@/components/coming-later";
import { titled } from "@/features/shell/route-meta";

export const Route = createFileRoute("/_auth/sign-in")({
  staticData: { title: titled("web:auth.signIn.submit") },
  component: ComingLaterPage,
});
