import { createFileRoute } from "@tanstack/react-router";
import { VerifyEmailScreen } from "@/features/account/verify-email";
import { verifyEmailSearch } from "@/features/shell/search";

export const Route = createFileRoute("/_auth/verify-email")({
  validateSearch: verifyEmailSearch,
  component: VerifyEmailScreen,
});
