import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterPage } from "@/components/coming-later";
import { verifyEmailSearch } from "@/features/shell/search";

export const Route = createFileRoute("/_auth/verify-email")({
  validateSearch: verifyEmailSearch,
  component: ComingLaterPage,
});
