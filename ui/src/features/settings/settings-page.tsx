// The frame every settings page is drawn in: the shared page header (with Back below the hub),
// then the page's cards in one centred column. The signed-in layout already holds the page's
// only `main` landmark.

import type { ReactNode } from "react";
import { PageHeader } from "@/components/page-header";

export function SettingsPage({
  title,
  description,
  actions,
  children,
}: {
  title: string;
  description?: string;
  actions?: ReactNode;
  children: ReactNode;
}) {
  return (
    <>
      <PageHeader title={title} description={description} actions={actions} />
      <div className="mx-auto flex w-full max-w-2xl flex-col gap-6 px-4 py-6 sm:px-6">
        {children}
      </div>
    </>
  );
}
