import { createFileRoute, notFound } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";

const COLLECTION_TITLES = {
  new: "catalog.newReleases",
  audiobooks: "catalog.trendingAudiobooks",
} as const;

function isCollectionKey(key: string): key is keyof typeof COLLECTION_TITLES {
  return Object.hasOwn(COLLECTION_TITLES, key);
}

export const Route = createFileRoute("/_app/collection/$key")({
  beforeLoad: ({ params }) => {
    if (!isCollectionKey(params.key)) throw notFound();
  },
  staticData: {
    title: (params, t) => {
      const key = params.key ?? "";
      return isCollectionKey(key) ? t(COLLECTION_TITLES[key]) : null;
    },
  },
  component: ComingLaterScreen,
});
