import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";

export const Route = createFileRoute("/_app/hashtag/$tag")({
  staticData: { title: (params) => `#${(params.tag ?? "").toLowerCase()}` },
  component: ComingLaterScreen,
});
