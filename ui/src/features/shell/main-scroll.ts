/**
 * The id of the signed-in layout's main scroll area, whose position is restored per history
 * entry. A module of its own so the router can name it without loading the layout's view.
 */
export const MAIN_SCROLL_ID = "app-main";
