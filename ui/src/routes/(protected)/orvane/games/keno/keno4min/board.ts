/** The board's numbers, 1 to 80 in reading order. */
export const BALLS = 80;
export const BOARD_NUMBERS = Array.from({ length: BALLS }, (_, i) => i + 1);
