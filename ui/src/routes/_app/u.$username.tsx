import { createFileRoute, notFound } from "@tanstack/react-router";
import { UserRoundX } from "lucide-react";
import { useTranslation } from "react-i18next";
import { ComingLaterScreen } from "@/components/coming-later";
import { EmptyState } from "@/components/empty-state";
import { PageHeader } from "@/components/page-header";
import { titled } from "@/features/shell/route-meta";

// A handle resolves to the person's id before the profile shows; a handle nobody has any more
// shows its own view.
export const Route = createFileRoute("/_app/u/$username")({
  loader: async ({ context, params }) => {
    const { id } = await context.rpc.profile.idByUsername({ username: params.username });
    if (!id) throw notFound();
    return { userId: id };
  },
  staticData: { title: titled("profile.title") },
  component: ComingLaterScreen,
  notFoundComponent: UnknownHandle,
});

function UnknownHandle() {
  const { t } = useTranslation();
  const { username } = Route.useParams();
  return (
    <>
      <PageHeader title={`@${username}`} />
      <EmptyState
        icon={UserRoundX}
        title={t("web:profilePage.unknownHandle", { handle: username })}
      />
    </>
  );
}
