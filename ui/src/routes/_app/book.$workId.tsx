import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";

export const Route = createFileRoute("/_app/book/$workId")({
  component: ComingLaterScreen,
});
