// The settings hub: cards of rows leading to the settings pages, then Sign Out.

import type { ParseKeys } from "i18next";
import { type LucideIcon, Palette, Tags } from "lucide-react";
import { useTranslation } from "react-i18next";
import { SettingsCard, SettingsLinkRow, type SettingsRowTarget } from "./settings-card";
import { SettingsPage } from "./settings-page";
import { SignOutButton } from "./sign-out";

type TextKey = ParseKeys<["common", "web"]>;

export interface HubRow {
  to: SettingsRowTarget;
  icon: LucideIcon;
  label: TextKey;
  summary: TextKey;
}

export interface HubCard {
  title: TextKey;
  rows: readonly HubRow[];
}

/** The hub's cards and rows, in order. */
export const HUB_CARDS: readonly HubCard[] = [
  {
    title: "settings.preferences",
    rows: [
      {
        to: "/appearance-settings",
        icon: Palette,
        label: "settings.appearance",
        summary: "web:settingsPage.appearanceSummary",
      },
      {
        to: "/interests",
        icon: Tags,
        label: "settings.editInterests",
        summary: "settings.editInterestsHint",
      },
    ],
  },
];

export function SettingsHubScreen() {
  const { t } = useTranslation();
  return (
    <SettingsPage title={t("settings.title")}>
      {HUB_CARDS.map((card) => (
        <SettingsCard key={card.title} title={t(card.title)} flush>
          <ul className="flex flex-col divide-y divide-border">
            {card.rows.map((row) => (
              <li key={row.to}>
                <SettingsLinkRow
                  to={row.to}
                  icon={row.icon}
                  label={t(row.label)}
                  summary={t(row.summary)}
                />
              </li>
            ))}
          </ul>
        </SettingsCard>
      ))}
      <SignOutButton />
    </SettingsPage>
  );
}
