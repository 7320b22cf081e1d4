// Window labels may hold only ASCII letters and digits, '-', '/', ':' and '_'; a monitor's
// device name (\\.\DISPLAY2 on Windows) keeps just those characters, in order.
const NOT_IN_LABEL = /[^A-Za-z0-9\-/:_]/g;

/** The label of the television window of the monitor with this name. */
export function monitor_window_label(name: string): string {
	return name.replace(NOT_IN_LABEL, '');
}

/** The label of the identification window of the monitor at this 0-based place in the list. */
export function identification_label(name: string, index: number): string {
	return `${monitor_window_label(name)}_${index}`;
}
