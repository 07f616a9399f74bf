import { createFileRoute } from "@tanstack/react-router";
import { ForgotPasswordScreen } from "@/features/account/forgot-password";

export const Route = createFileRoute("/_auth/forgot-password")({
  component: ForgotPasswordScreen,
});
