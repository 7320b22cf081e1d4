import dayjs from 'dayjs';

/** An instant as the till's local time, "DD/MM/YYYY, HH:mm:ss". */
export function format_date_time(value: Date | string | number): string {
	return dayjs(value).format('DD/MM/YYYY, HH:mm:ss');
}
