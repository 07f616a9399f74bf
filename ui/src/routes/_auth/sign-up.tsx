import { createFileRoute } from "@tanstack/react-router";
import { SignUpScreen } from "@/features/account/sign-up";
import { titled } from "@/features/shell/route-meta";

export const Route = createFileRoute("/_auth/sign-up")({
  staticData: { title: titled("web:auth.signUp.title") },
  component: SignUpScreen,
});
