import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";

export interface EmptyStateProps {
  icon: LucideIcon;
  title: string;
  body?: string;
  action?: ReactNode;
}

/** An icon, a title, an optional body and an optional action, centred. */
export function EmptyState({ icon: Icon, title, body, action }: EmptyStateProps) {
  return (
    <div
      data-slot="empty-state"
      className="mx-auto flex max-w-md flex-col items-center gap-3 px-6 py-16 text-center"
    >
      <Icon aria-hidden="true" className="size-10 text-muted-foreground" strokeWidth={1.5} />
      <h2 className="text-lg font-semibold">{title}</h2>
      {body && <p className="text-sm text-muted-foreground">{body}</p>}
      {action && <div className="mt-2">{action}</div>}
    </div>
  );
}
