import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterPage } from "@/components/coming-later";
import { titled } from "@/features/shell/route-meta";

export const Route = createFileRoute("/get-app")({
  staticData: { title: titled("web:getApp.pageTitle") },
  component: ComingLaterPage,
});
