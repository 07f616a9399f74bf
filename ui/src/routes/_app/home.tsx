import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";
import { useHomePaintedMark } from "@/features/home/home-painted";
import { titled } from "@/features/shell/route-meta";

export const Route = createFileRoute("/_app/home")({
  staticData: { title: titled("tabs.home") },
  component: HomeScreen,
});

function HomeScreen() {
  useHomePaintedMark();
  return <ComingLaterScreen />;
}
