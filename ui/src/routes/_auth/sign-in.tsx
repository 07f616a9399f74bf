import { createFileRoute } from "@tanstack/react-router";
import { SignInScreen } from "@/features/account/sign-in";
import { titled } from "@/features/shell/route-meta";

export const Route = createFileRoute("/_auth/sign-in")({
  staticData: { title: titled("web:auth.signIn.submit") },
  component: SignInScreen,
});
